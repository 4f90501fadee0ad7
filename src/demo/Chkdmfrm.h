#pragma once
// The check box demonstration window over the events table.

#include "DemoWindow.h"

class TForm_TickoraMain : public TDemoWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_TickoraMain(TComponent* AOwner);

protected:
    std::vector<TDataSet*> Datasets() const override;
};
