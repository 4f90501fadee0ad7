#pragma once
// The image demonstration window over the events table and its photos.

#include "DemoWindow.h"

class TForm_PictoraMain : public TDemoWindow {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_PictoraMain(TComponent* AOwner);

protected:
    std::vector<TDataSet*> Datasets() const override;
};
