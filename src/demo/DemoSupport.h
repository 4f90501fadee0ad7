#pragma once
// What the demonstration windows share: the hand cursor, the data folder,
// the one-time size recalculation of labels and edits, the busy cursor
// around opening tables, and the layout of the ordering page.

#include "DBTables.h"
#include "Forms.h"

#include <functional>

class TPanel;
class TImage;
class TLabel;

// Screen cursor 18, the hand every link label and bullet shows.
constexpr TCursor crHand = TCursor(18);

// Installs the program's "HAND" cursor as screen cursor 18.
void InstallHandCursor();

// Every label, image and single-line edit of the form recomputes its size
// once: its AutoSize is switched to the opposite and back.
void RecomputeAutoSizes(TComponent* form);

// The database of the sample tables: the one given with --database (a folder,
// a postgresql:// URI, or an alias), or else "Data" beside the program file.
String DataDirectory();

// Runs `openTables` with the hourglass cursor, which is put back however the
// block ends; an error still reaches the caller.
void WithHourglass(const std::function<void()>& openTables);

// Points every dataset at the data folder and opens them in order.
void OpenDatasets(const std::vector<TDataSet*>& datasets);
// Posts a record each dataset still holds in edit or insert state, as
// moving to another record would; the first failure is raised.
void PostPendingEdits(const std::vector<TDataSet*>& datasets);
void CloseDatasets(const std::vector<TDataSet*>& datasets);

// Ordering page: each panel that holds a payment picture takes the picture's
// height, and the empty end label moves to the bottom of the last text panel
// (its top := that panel's top + height), which sets the scroll range.
void LayoutOrderingPage(const std::vector<std::pair<TPanel*, TImage*>>& picturePanels,
                        TLabel* endLabel, TPanel* lastTextPanel);

// The calculated lookup column: `field` of `dataset` takes `copied` of the
// record of `lookup` whose key is `dataset`'s `keyField`; nothing when the
// lookup table is closed or has no such record.
void CalcLookupField(TDataSet* dataset, TTable* lookup, const char* keyField, const char* copied,
                     const char* field);

// Shows `window` modally and frees it when it closes, however it closes.
void ShowModalAndFree(TCustomForm* window);

// Shows a demonstration window modally 20 pixels right of and below `owner`,
// and frees it when it closes.
template <class TWindow> void ShowDemoWindow(TCustomForm* owner) {
    auto* window = new TWindow(owner);
    window->SetLeft(owner->Left() + 20);
    window->SetTop(owner->Top() + 20);
    ShowModalAndFree(window);
}

void RegisterDemoClasses();
// The combo classes the forms name; apart, because the combos and the image
// control declare enumerations of the same names.
void RegisterDemoComboClasses();
