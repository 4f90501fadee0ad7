/*
 * Maps editing keys to the clipboard command messages and builds the text controls' context menu,
 * whose items send those same messages to the control. EditCommandOfKey is a plain lookup with no
 * state. PopupEditContextMenu builds a QMenu that deletes itself on close. Each of its actions
 * holds a guarded pointer to the control, so a control destroyed while the menu is open receives
 * no message.
 */
#include "EditCommands.h"

#include "Forms.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

UINT EditCommandOfKey(WORD key, TShiftState shift) {
    const bool shifted = shift.Contains(ssShift);
    const bool control = shift.Contains(ssCtrl);
    // Any combination with Alt gives no command. Each test also requires the other modifier to be
    // absent, so Shift+Ctrl+Insert returns 0.
    if (shift.Contains(ssAlt)) return 0;
    if (key == VK_INSERT && shifted && !control) return WM_PASTE;
    if (key == VK_INSERT && control && !shifted) return WM_COPY;
    if (key == VK_DELETE && shifted && !control) return WM_CUT;
    return 0;
}

namespace {
// Qt's caption of a line edit's menu item, with its shortcut when it has one.
QString Caption(const char* text, QKeySequence::StandardKey key) {
    QString caption = QCoreApplication::translate("QLineEdit", text);
    const QKeySequence shortcut(key);
    // A standard key with no binding, such as the UnknownKey used for Delete, gives an empty
    // sequence, so that caption gets no tab and no shortcut text.
    if (!shortcut.isEmpty())
        caption += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
    return caption;
}
} // namespace

void PopupEditContextMenu(TWinControl* control, const TEditMenuState& state,
                          const QPoint& globalPos) {
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The QPointer goes null if the control is destroyed, which the triggered handler checks
    // before sending anything.
    const QPointer<TWinControl> target(control);
    const auto add = [&](const char* name, const QString& caption, bool enabled, UINT msg) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        // The handler captures target and msg by value because add's reference captures are gone
        // by the time an item fires. With the menu as context, the connection ends when the menu
        // is deleted.
        QObject::connect(action, &QAction::triggered, menu, [target, msg] {
            if (!target) return;
            RunGuarded([&] {
                // EM_SETSEL from 0 to -1 selects the whole text, while the other messages take no
                // parameters.
                if (msg == EM_SETSEL)
                    target->Perform(EM_SETSEL, 0, -1);
                else
                    target->Perform(msg, 0, 0);
            });
        });
    };
    // Paste is enabled from the clipboard contents at the moment the menu opens, and it is not
    // updated if the clipboard changes later.
    const bool canPaste = !state.ReadOnly && !QGuiApplication::clipboard()->text().isEmpty();
    add("edit-undo", Caption("&Undo", QKeySequence::Undo), state.CanUndo && !state.ReadOnly,
        WM_UNDO);
    menu->addSeparator();
    add("edit-cut", Caption("Cu&t", QKeySequence::Cut), state.HasSelection && !state.ReadOnly,
        WM_CUT);
    add("edit-copy", Caption("&Copy", QKeySequence::Copy), state.HasSelection, WM_COPY);
    add("edit-paste", Caption("&Paste", QKeySequence::Paste), canPaste, WM_PASTE);
    add("edit-delete", Caption("Delete", QKeySequence::UnknownKey),
        state.HasSelection && !state.ReadOnly, WM_CLEAR);
    menu->addSeparator();
    // Select All is disabled for empty text and when everything is already selected.
    add("select-all", Caption("Select All", QKeySequence::SelectAll),
        state.HasText && !state.AllSelected, EM_SETSEL);
    menu->popup(globalPos);
}
