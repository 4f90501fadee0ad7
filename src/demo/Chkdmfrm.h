#pragma once
// The check box demonstration window: Tickora floating over the events
// grid's "Sold Out" column, with live settings of its cell panel.

#include "DemoWindow.h"

class TComboBox;
class TCheckBox;
class TTickora;

class TForm_TickoraMain : public TDemoWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_TickoraMain(TComponent* AOwner);

    Q_INVOKABLE void ComboBox_BevelChange(TObject* Sender);
    Q_INVOKABLE void ComboBox_ColorChange(TObject* Sender);
    Q_INVOKABLE void CheckBox_VisibleClick(TObject* Sender);

protected:
    std::vector<TDataSet*> Datasets() const override;
    void SetUp() override;

private:
    TTickora* FTickora = nullptr;
    TComboBox* FBevel = nullptr;
    TComboBox* FColor = nullptr;
    TCheckBox* FVisible = nullptr;
};
