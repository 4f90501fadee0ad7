#pragma once
// The pattern every window of the demo follows: its notebook opens on
// "General" at each activation, its datasets are pointed at the data folder
// and opened under the hourglass, the ordering page is laid out, and the
// datasets are closed when the window goes.

#include "Forms.h"

#include <vector>

class TDataSet;
class TTabbedNotebook;

class TDemoWindow : public TForm {
    Q_OBJECT
public:
    explicit TDemoWindow(TComponent* AOwner);

    Q_INVOKABLE void FormCreate(TObject* Sender);
    Q_INVOKABLE void FormActivate(TObject* Sender);
    Q_INVOKABLE void FormDestroy(TObject* Sender);
    Q_INVOKABLE void BitBtn_CloseClick(TObject* Sender);
    // The close button's handler under the name the check box and image
    // windows give it.
    Q_INVOKABLE void BitBtn3Click(TObject* Sender) { BitBtn_CloseClick(Sender); }
    // Opens the product information dialog over this window.
    Q_INVOKABLE void Label_CellarisClick(TObject* Sender);

protected:
    // A record still being edited is posted before the window closes, as
    // moving to another record would post it; when the post fails the error
    // is shown and the window stays open with the edit.
    bool CloseQuery() override;
    // Reads the window's form resource; called by each window's constructor.
    void Load(const char* formName);
    // The window's datasets in the order they are opened.
    virtual std::vector<TDataSet*> Datasets() const = 0;
    // The window's own set-up after the shared steps of FormCreate.
    virtual void SetUp() {}
    // Runs after the datasets are open (a first table may re-read itself).
    virtual void AfterOpen() {}

    TTabbedNotebook* Notebook() const { return FNotebook; }

private:
    void LayoutOrdering();
    TTabbedNotebook* FNotebook = nullptr;
};
