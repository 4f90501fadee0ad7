#pragma once
// The image demonstration window: the enlargement options of the
// data-aware image applied at once, and the image floating over the events
// grid's Photo column.

#include "DemoWindow.h"

class TPictora;
class TEnlargeOptions;

class TForm_PictoraMain : public TDemoWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_PictoraMain(TComponent* AOwner);

    Q_INVOKABLE void ComboBox_AlignHorizontallyChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_AlignVerticallyChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_EnlargeMethodChange(TObject* Sender);
    Q_INVOKABLE void ScrollBar_EnlargePercentageChange(TObject* Sender);
    Q_INVOKABLE void Edit_FixedWidthChange(TObject* Sender);
    Q_INVOKABLE void Edit_FixedHeightChange(TObject* Sender);
    Q_INVOKABLE void CheckBox_ClickClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_DoubleClickClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_FlyOverClick(TObject* Sender);
    Q_INVOKABLE void CheckBox_FocusClick(TObject* Sender);

protected:
    std::vector<TDataSet*> Datasets() const override;
    void SetUp() override;

private:
    TEnlargeOptions* Options() const;
    // The method list shows the method in effect.
    void ShowMethod();
    // Adds `when` to EnlargeWhen when `checkBox` is checked, else removes it.
    void ApplyWhen(const char* checkBox, int when);

    TPictora* FPictora = nullptr;
};
