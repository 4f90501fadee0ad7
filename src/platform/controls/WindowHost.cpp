#include "WindowHost.h"

#include "Forms.h"
#include "WinApi.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>

namespace {

struct KeyMap {
    int qt;
    WORD vk;
};

const KeyMap kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Tab, VK_TAB},        {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},   {Qt::Key_Alt, VK_MENU},       {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},  {Qt::Key_Escape, VK_ESCAPE},  {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},      {Qt::Key_PageDown, VK_NEXT},  {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},         {Qt::Key_Left, VK_LEFT},      {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},      {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},     {Qt::Key_Help, VK_HELP},      {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Clear, VK_CLEAR},
};

// Punctuation keys as a US keyboard has them: the key of a shifted character
// is the key of its unshifted one (the digit key for !@#$%^&*()), so no
// printable character ever arrives as a navigation or editing key. The first
// entry for each virtual key is its unshifted character.
const KeyMap kPunctuation[] = {
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'},
    {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},
    {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},
    {Qt::Key_ParenRight, '0'},
};

// The character a key produces in the classic message stream: printable
// text, or the control codes of Backspace, Tab, Enter, Esc and Ctrl+letter.
QChar CharOf(const QKeyEvent* e) {
    const int key = e->key();
    if (e->modifiers() & Qt::ControlModifier) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return QChar(ushort(key - Qt::Key_A + 1));
        return QChar();
    }
    switch (key) {
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar(9);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    const QString text = e->text();
    if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() != 127) return text[0];
    return QChar();
}

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) k |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

UINT MouseMessage(QEvent::Type type, Qt::MouseButton button) {
    const int base = button == Qt::RightButton    ? WM_RBUTTONDOWN
                     : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                  : WM_LBUTTONDOWN;
    switch (type) {
    case QEvent::MouseButtonPress:
        return UINT(base);
    case QEvent::MouseButtonRelease:
        return UINT(base + 1);
    case QEvent::MouseButtonDblClick:
        return UINT(base + 2);
    default:
        return WM_MOUSEMOVE;
    }
}

// The event being translated for each control, so DefaultHandler can hand
// exactly that event back to Qt once.
struct CurrentEvent {
    QEvent* event = nullptr;
    UINT msg = 0;
    bool used = false;
};

} // namespace

Qt::Key QtKeyFromVirtualKey(WORD vk) {
    for (const KeyMap& k : kKeys)
        if (k.vk == vk) return Qt::Key(k.qt);
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return Qt::Key(vk);
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key(Qt::Key_F1 + (vk - VK_F1));
    for (const KeyMap& k : kPunctuation)
        if (k.vk == vk) return Qt::Key(k.qt);
    switch (vk) {
    case VK_ADD:
        return Qt::Key_Plus;
    case VK_SUBTRACT:
        return Qt::Key_Minus;
    case VK_MULTIPLY:
        return Qt::Key_Asterisk;
    case VK_DIVIDE:
        return Qt::Key_Slash;
    default:
        return Qt::Key_unknown;
    }
}

WORD VirtualKeyFromQtKey(int key) {
    for (const KeyMap& k : kKeys)
        if (k.qt == key) return k.vk;
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return WORD(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return WORD(VK_F1 + (key - Qt::Key_F1));
    for (const KeyMap& k : kPunctuation)
        if (k.qt == key) return k.vk;
    return 0; // a key without a classic virtual key types its character only
}

TWindowHost* HostOf(const QWidget* widget) {
    return widget ? dynamic_cast<TWindowHost*>(const_cast<QWidget*>(widget)) : nullptr;
}

bool TWindowHost::Deliver(QEvent* event, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    TControl* control = FControl;
    auto* win = qobject_cast<TWinControl*>(control);
    QEvent* savedEvent = nullptr;
    if (win) {
        savedEvent = win->FCurrentEvent;
        win->FCurrentEvent = event;
    }
    QPointer<TControl> guard(control);
    TMessage m{msg, wParam, lParam, 0};
    try {
        // On a copy: the handler may replace WindowProc while it runs.
        const TWndMethod proc = control->WindowProc;
        proc(m);
    } catch (const std::exception& e) {
        if (guard && win) win->FCurrentEvent = savedEvent;
        Application()->HandleException(e);
        return true;
    }
    if (guard && win) win->FCurrentEvent = savedEvent;
    if (result) *result = m.Result;
    return true;
}

bool TWindowHost::Translate(QEvent* event) {
    QWidget* self = AsWidget();
    if (auto* input = dynamic_cast<QInputEvent*>(event)) SetInputModifiers(input->modifiers());
    switch (event->type()) {
    // A key message goes to the focused window only: a key that the Qt
    // widget's default handling leaves alone does not travel on to the parent
    // (a grid would act on keys typed into a control floating in it).
    case QEvent::KeyPress:
        if (auto* win = qobject_cast<TWinControl*>(FControl)) {
            TranslateKey(static_cast<QKeyEvent*>(event), win);
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyRelease:
        if (qobject_cast<TWinControl*>(FControl)) {
            auto* k = static_cast<QKeyEvent*>(event);
            const WORD vk = VirtualKeyFromQtKey(k->key());
            if (vk) {
                Deliver(event, WM_KEYUP, vk, 0);
                event->accept();
                return true;
            }
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return TranslateMouse(event);
    // The window asks for its context menu; a text control answers it with
    // a menu whose commands are messages (EditCommands.h).
    case QEvent::ContextMenu: {
        const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
        Deliver(event, WM_CONTEXTMENU, WPARAM(self), MakeLParam(at.x(), at.y()));
        event->accept();
        return true;
    }
    case QEvent::Paint:
        return TranslatePaint(event);
    case QEvent::FocusIn: {
        FFocusByClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        const bool r = DefaultEvent(event);
        Deliver(nullptr, WM_SETFOCUS, 0, 0);
        return r;
    }
    case QEvent::FocusOut: {
        FFocusByClick = false;
        const bool r = DefaultEvent(event);
        Deliver(nullptr, WM_KILLFOCUS, WPARAM(QApplication::focusWidget()), 0);
        return r;
    }
    case QEvent::Resize: {
        const bool r = DefaultEvent(event);
        if (self->isWindow()) {
            FControl->FWidth = self->width();
            FControl->FHeight = self->height();
        }
        Deliver(nullptr, WM_SIZE, 0, MakeLParam(self->width(), self->height()));
        return r;
    }
    case QEvent::Move: {
        const bool r = DefaultEvent(event);
        if (self->isWindow()) {
            FControl->FLeft = self->x();
            FControl->FTop = self->y();
        }
        Deliver(nullptr, WM_MOVE, 0, MakeLParam(self->x(), self->y()));
        return r;
    }
    // A pop-up (a drop-down, an enlarged picture) belongs to the window of
    // the control that owns it: a modal window holding that control would
    // otherwise block the pop-up's mouse input.
    case QEvent::Show:
        if (self->isWindow() && (self->windowFlags() & Qt::WindowDoesNotAcceptFocus))
            FollowOwnerWindow();
        break;
    case QEvent::Enter:
        Deliver(nullptr, CM_MOUSEENTER, 0, 0);
        break;
    case QEvent::Leave:
        Deliver(nullptr, CM_MOUSELEAVE, 0, 0);
        break;
    // Forms are activated when the activation moves between forms of the
    // program; the window system's activations also follow message boxes.
    case QEvent::WindowActivate:
        if (auto* form = qobject_cast<TCustomForm*>(FControl)) {
            const bool r = DefaultEvent(event);
            Screen()->FormWindowActivated(form);
            return r;
        }
        break;
    case QEvent::Close:
        if (qobject_cast<TCustomForm*>(FControl)) {
            event->ignore();
            Deliver(nullptr, WM_CLOSE, 0, 0);
            return true;
        }
        break;
    default:
        break;
    }
    return DefaultEvent(event);
}

void TWindowHost::FollowOwnerWindow() {
    auto* owner = qobject_cast<TControl*>(FControl ? FControl->Owner() : nullptr);
    if (!owner || !owner->Widget()) return;
    QWindow* ownerWindow = owner->Widget()->window()->windowHandle();
    QWidget* self = AsWidget();
    self->winId(); // the pop-up's own window, created now if need be
    if (ownerWindow && self->windowHandle() != ownerWindow)
        self->windowHandle()->setTransientParent(ownerWindow);
}

bool TWindowHost::TranslateKey(QKeyEvent* e, TWinControl* control) {
    const WORD vk = VirtualKeyFromQtKey(e->key());
    QPointer<TWinControl> guard(control);
    // Alt with a letter or digit is an accelerator: the form offers it to its
    // controls first (a label's underlined letter focuses its FocusControl or
    // clicks the label).
    if ((e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier) &&
        ((e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) ||
         (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9)))
        if (TCustomForm* form = GetParentForm(control)) {
            const QChar accel = QChar(ushort(e->key())).toLower();
            if (form->Perform(CM_DIALOGCHAR, accel.unicode(), 0) != 0) return true;
            if (!guard) return true;
        }
    // Tab, arrows, Enter and Esc belong to the dialog unless the control asks for them.
    LRESULT wantMask = 0;
    switch (vk) {
    case VK_TAB:
        wantMask = DLGC_WANTTAB;
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        wantMask = DLGC_WANTARROWS;
        break;
    case VK_RETURN:
    case VK_ESCAPE:
        wantMask = DLGC_WANTALLKEYS;
        break;
    default:
        break;
    }
    if (wantMask) {
        LRESULT code = 0;
        Deliver(nullptr, WM_GETDLGCODE, vk, 0, &code);
        if (!guard) return true;
        // Each key is the control's only under its own code: a control that
        // wants all keys (Enter, Esc) still leaves Tab and the arrows to the
        // dialog unless it asks for them too.
        const bool wanted = (code & wantMask) != 0;
        if (!wanted) {
            if (TCustomForm* form = GetParentForm(control)) {
                if (form->Perform(CM_DIALOGKEY, vk, 0) != 0) return true;
            }
        }
    }
    if (!guard) return true;
    if (vk) Deliver(e, WM_KEYDOWN, vk, 0);
    if (!guard) return true;
    const QChar ch = CharOf(e);
    if (!ch.isNull()) Deliver(e, WM_CHAR, ch.unicode(), 0);
    return true;
}

bool TWindowHost::TranslateMouse(QEvent* event) {
    auto* e = static_cast<QMouseEvent*>(event);
    const QPoint p = e->position().toPoint();
    const UINT msg = MouseMessage(event->type(), e->button());
    if (event->type() == QEvent::MouseButtonPress) {
        // A press anywhere tells the form's active control to end any mode
        // of its own (an open drop-down); LParam names the control pressed.
        if (TCustomForm* form = GetParentForm(FControl)) {
            TWinControl* active = form->ActiveControl();
            if (active && active != FControl) {
                QPointer<TControl> guard(FControl);
                RunGuarded([&] { active->Perform(CM_CANCELMODE, 0, LPARAM(FControl)); });
                if (!guard) return true;
            }
        }
    }
    if (msg == WM_MOUSEMOVE) {
        LRESULT handled = 0;
        Deliver(nullptr, WM_SETCURSOR, WPARAM(AsWidget()),
                MakeLParam(int(HTCLIENT), int(WM_MOUSEMOVE)), &handled);
        if (!FControl) return true;
    }
    auto* win = qobject_cast<TWinControl*>(FControl);
    const bool focusCameWithPress = event->type() == QEvent::MouseButtonPress &&
                                    std::exchange(FFocusByClick, false) && msg == WM_LBUTTONDOWN;
    QPointer<TWinControl> pressed(win);
    if (win) win->FFocusCameWithPress = focusCameWithPress;
    Deliver(event, msg, MouseKeys(e->buttons(), e->modifiers()), MakeLParam(p.x(), p.y()));
    if (pressed) pressed->FFocusCameWithPress = false;
    // The message went to the window under the mouse; it does not travel on
    // to the parent as an ignored Qt event would.
    event->accept();
    return true;
}

bool TWindowHost::TranslatePaint(QEvent* event) {
    if (!FOwnPainting) {
        // Qt paints a native widget in the default handling of WM_PAINT; a
        // handler that draws over it afterwards gets this paint's canvas from
        // GetDC or BeginPaint. Its painter opens at the first drawing call,
        // so it must come after the default handling.
        TCanvas dc(AsWidget());
        BeginPaintScope scope(FControl, &dc);
        const bool r = Deliver(event, WM_PAINT, 0, 0);
        dc.Release();
        return r;
    }
    QPainter painter(AsWidget());
    TCanvas dc(&painter);
    BeginPaintScope scope(FControl, &dc);
    Deliver(event, WM_ERASEBKGND, WPARAM(&dc), 0);
    Deliver(event, WM_PAINT, WPARAM(&dc), 0);
    return true;
}

bool DeliverSyntheticKey(TWindowHost* host, const TMessage& m) {
    if (m.Msg == WM_KEYDOWN || m.Msg == WM_KEYUP) {
        const Qt::Key key = QtKeyFromVirtualKey(WORD(m.WParam));
        if (key == Qt::Key_unknown) return false;
        QKeyEvent e(m.Msg == WM_KEYDOWN ? QEvent::KeyPress : QEvent::KeyRelease, key,
                    InputModifiers());
        return host->DefaultEvent(&e);
    }
    if (m.Msg == WM_CHAR) {
        const QChar ch(ushort(m.WParam));
        Qt::Key key = Qt::Key_unknown;
        QString text(ch);
        switch (ch.unicode()) {
        case 8:
            key = Qt::Key_Backspace;
            break;
        case 13:
            key = Qt::Key_Return;
            break;
        case 27:
            key = Qt::Key_Escape;
            break;
        default:
            if (ch.unicode() < 32) return false; // other control characters type nothing
            break;
        }
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        return host->DefaultEvent(&e);
    }
    return false;
}

void TWindowHost::PassToQt(TWinControl* control, TMessage& m) {
    QEvent* event = control->FCurrentEvent;
    switch (m.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (event && event->type() == QEvent::KeyPress) {
            // Keys that make a character are typed by the WM_CHAR that follows.
            auto* k = static_cast<QKeyEvent*>(event);
            if (CharOf(k).isNull() && VirtualKeyFromQtKey(k->key()) == WORD(m.WParam))
                DefaultEvent(event);
            return;
        }
        DeliverSyntheticKey(this, m);
        return;
    case WM_KEYUP:
        if (event && event->type() == QEvent::KeyRelease) DefaultEvent(event);
        return;
    case WM_CHAR: {
        const ushort ch = ushort(m.WParam);
        if (event && event->type() == QEvent::KeyPress && ch >= 32 &&
            CharOf(static_cast<QKeyEvent*>(event)).unicode() == ch) {
            DefaultEvent(event);
            return;
        }
        DeliverSyntheticKey(this, m);
        return;
    }
    case WM_PAINT:
        if (event && event->type() == QEvent::Paint) DefaultEvent(event);
        return;
    case WM_CONTEXTMENU:
        if (event && event->type() == QEvent::ContextMenu) DefaultEvent(event);
        return;
    default:
        break;
    }
    if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MBUTTONDBLCLK) {
        if (event &&
            (event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonRelease ||
             event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseMove)) {
            DefaultEvent(event);
            return;
        }
        // A mouse message sent by code: the same click as Qt would see it.
        const QPointF pos(GetXLParam(m.LParam), GetYLParam(m.LParam));
        QEvent::Type type = QEvent::MouseMove;
        Qt::MouseButton button = Qt::NoButton;
        switch (m.Msg) {
        case WM_LBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::LeftButton;
            break;
        case WM_LBUTTONDBLCLK:
            type = QEvent::MouseButtonDblClick;
            button = Qt::LeftButton;
            break;
        case WM_RBUTTONDOWN:
            type = QEvent::MouseButtonPress;
            button = Qt::RightButton;
            break;
        case WM_RBUTTONUP:
            type = QEvent::MouseButtonRelease;
            button = Qt::RightButton;
            break;
        default:
            break;
        }
        Qt::MouseButtons buttons;
        if (m.WParam & MK_LBUTTON) buttons |= Qt::LeftButton;
        if (m.WParam & MK_RBUTTON) buttons |= Qt::RightButton;
        QMouseEvent e(type, pos, AsWidget()->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        DefaultEvent(&e);
    }
}
