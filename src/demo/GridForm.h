#pragma once
// The main window: product pages, the grid-hosting showcase over the events
// table, and the links that open the demonstration windows.

#include "DemoWindow.h"

class TTable;

class TForm_GridMain : public TDemoWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_GridMain(TComponent* AOwner);

    Q_INVOKABLE void Table_GridCalcFields(TDataSet* DataSet);
    Q_INVOKABLE void Label_SeekoraClick(TObject* Sender);
    Q_INVOKABLE void Label_KalendoClick(TObject* Sender);
    Q_INVOKABLE void Label_TickoraClick(TObject* Sender);
    Q_INVOKABLE void Label_PictoraClick(TObject* Sender);

protected:
    std::vector<TDataSet*> Datasets() const override;
    void AfterOpen() override;
};
