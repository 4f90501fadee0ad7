/*
 * Provides helpers shared by the demo windows: the hand cursor, a size recalculation for
 * auto-sized controls, finding the data folder, a busy cursor, opening, posting and closing
 * datasets, the ordering-page layout, a lookup column, and modal showing. OpenDatasets points the
 * datasets at the DataDirectory folder before opening them.
 */
#include "DemoSupport.h"

#include "DBTables.h"
#include "Edit.h"
#include "Image.h"
#include "Label.h"
#include "Memo.h"
#include "Panel.h"
#include "Resources.h"
#include "ScopedChange.h"

void InstallHandCursor() {
    Screen()->SetCursorShape(crHand, LoadCursor(QStringLiteral("HAND")));
}

void RecomputeAutoSizes(TComponent* form) {
    for (TComponent* c : form->ComponentList()) {
        if (auto* label = qobject_cast<TLabel*>(c)) {
            // Switching twice leaves AutoSize as it was but makes the control compute its size
            // again.
            label->SetAutoSize(!label->AutoSize());
            label->SetAutoSize(!label->AutoSize());
        } else if (auto* image = qobject_cast<TImage*>(c)) {
            image->SetAutoSize(!image->AutoSize());
            image->SetAutoSize(!image->AutoSize());
        } else if (auto* edit = qobject_cast<TCustomEdit*>(c);
                   edit && !qobject_cast<TCustomMemo*>(c)) {
            edit->SetAutoSize(!edit->AutoSize());
            edit->SetAutoSize(!edit->AutoSize());
        }
    }
}

String DataDirectory() {
    for (int i = 1; i <= ParamCount(); ++i) {
        const String arg = ParamStr(i);
        // The "--database DIR" form needs one more argument after it, which the check on i
        // ensures.
        if (arg == QLatin1String("--database") && i < ParamCount()) return ParamStr(i + 1);
        // Eleven is the length of "--database=". For example, "--database=/srv/data" gives
        // "/srv/data".
        if (arg.startsWith(QLatin1String("--database="))) return arg.mid(11);
    }
    return ExtractFilePath(Application()->ExeName()) + QStringLiteral("Data");
}

void WithHourglass(const std::function<void()>& openTables) {
    Screen()->SetCursor(crHourGlass);
    // The default cursor returns when the scope ends, even if openTables throws.
    const TFinally restore([] { Screen()->SetCursor(crDefault); });
    openTables();
}

namespace {
void SetDatabaseName(TDataSet* dataset, const String& directory) {
    if (auto* table = qobject_cast<TTable*>(dataset))
        table->SetDatabaseName(directory);
    else if (auto* query = qobject_cast<TQuery*>(dataset))
        query->SetDatabaseName(directory);
}
} // namespace

void OpenDatasets(const std::vector<TDataSet*>& datasets) {
    const String directory = DataDirectory();
    // Every dataset gets the folder before any is opened.
    for (TDataSet* d : datasets)
        SetDatabaseName(d, directory);
    for (TDataSet* d : datasets)
        d->Open();
}

void PostPendingEdits(const std::vector<TDataSet*>& datasets) {
    for (TDataSet* d : datasets)
        if (d->Active()) d->CheckBrowseMode();
}

void CloseDatasets(const std::vector<TDataSet*>& datasets) {
    for (TDataSet* d : datasets)
        d->Close();
}

void LayoutOrderingPage(const std::vector<std::pair<TPanel*, TImage*>>& picturePanels,
                        TLabel* endLabel, TPanel* lastTextPanel) {
    // Each picture panel takes its image's height, which comes from the auto-size recalculation.
    for (const auto& [panel, image] : picturePanels)
        panel->SetHeight(image->Height());
    endLabel->SetTop(lastTextPanel->Top() + lastTextPanel->Height());
}

void CalcLookupField(TDataSet* dataset, TTable* lookup, const char* keyField, const char* copied,
                     const char* field) {
    if (!lookup->Active()) return;
    // A record without a key has nothing to look up (an empty key would not
    // convert to the key field's type).
    const String key = dataset->FieldByName(QString::fromLatin1(keyField))->AsString();
    // FindKey moves the lookup table onto the matching record; when nothing matches, the field
    // keeps its value.
    if (key.isEmpty() || !lookup->FindKey({key})) return;
    dataset->FieldByName(QString::fromLatin1(field))
        ->SetAsString(lookup->FieldByName(QString::fromLatin1(copied))->AsString());
}

void ShowModalAndFree(TCustomForm* window) {
    // The window is freed when the scope ends, even if ShowModal throws.
    const TFinally free([window] { Free(window); });
    window->ShowModal();
}
