#pragma once
/// @file
/// The field link of a control that shows and edits one field of a dataset:
/// the control takes the focus when the field asks for it, leaves a panel of
/// a data-control grid its focus when the dataset returns to browsing, and
/// detaches itself cleanly when it goes.

#include "Controls.h"
#include "DB.h"

class TControlFieldDataLink : public TFieldDataLink {
    Q_OBJECT
public:
    explicit TControlFieldDataLink(TWinControl* control);

    /// Stops telling the control and leaves the data source. The control
    /// calls it from its destructor, while its handlers still exist.
    void Detach();

protected:
    /// Inside a TDBCtrlPanel, a dataset back in browse state gives the focus
    /// to the panel.
    void DataSetChanged() override;
};
