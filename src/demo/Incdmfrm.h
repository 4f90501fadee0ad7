#pragma once
// The incremental combo demonstration window over customers, orders, parts,
// vendors and fish.

#include "DemoWindow.h"

class TForm_IncMain : public TDemoWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_IncMain(TComponent* AOwner);
    Q_INVOKABLE void Table_OrdersCalcFields(TDataSet* DataSet);

protected:
    std::vector<TDataSet*> Datasets() const override;
    void AfterOpen() override;
};
