#pragma once
// The date edit demonstration window over the events table.

#include "DemoWindow.h"

class TForm_DatMain : public TDemoWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_DatMain(TComponent* AOwner);

protected:
    std::vector<TDataSet*> Datasets() const override;
};
