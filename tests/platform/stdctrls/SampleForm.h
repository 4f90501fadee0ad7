#pragma once
// A form of every standard control, read from a form resource, with
// handlers that count the events they receive.

#include "Forms.h"
#include "StdCtrls.h"

#include <QStringList>

class TSampleForm : public TForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSampleForm(TComponent* AOwner) : TForm(AOwner) {}

    Q_INVOKABLE void LinkClick(TObject* Sender) {
        Clicked << static_cast<TComponent*>(Sender)->Name();
    }
    Q_INVOKABLE void CheckBoxClick(TObject* Sender) { ++CheckBoxClicks; }
    Q_INVOKABLE void SpeedButtonClick(TObject* Sender) {
        Clicked << static_cast<TComponent*>(Sender)->Name();
    }
    Q_INVOKABLE void NotebookClick(TObject* Sender) { ++NotebookClicks; }
    Q_INVOKABLE void TimerTick(TObject* Sender) { ++Ticks; }
    Q_INVOKABLE void ComboChange(TObject* Sender) { ++ComboChanges; }

    QStringList Clicked;
    int CheckBoxClicks = 0;
    int NotebookClicks = 0;
    int Ticks = 0;
    int ComboChanges = 0;
};
