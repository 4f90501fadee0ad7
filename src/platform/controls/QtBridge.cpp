#include "QtBridge.h"

#include "WinApi.h"
#include "WindowHost.h"

#include "Accessibility.h"
#include <QAbstractButton>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <cmath>

// ---- The hidden form ------------------------------------------------------------

namespace {

QDate ToQDate(TDateTime value) {
    return QDate(1899, 12, 30).addDays(qint64(std::floor(value)));
}

TDateTime FromQDate(const QDate& value) {
    return TDateTime(QDate(1899, 12, 30).daysTo(value));
}

// Messages that come from the user's own hand: a value the control writes
// into its data field while one of them is handled was chosen by the user.
bool IsUserMessage(UINT msg) {
    switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
    case WM_KILLFOCUS:
    case CM_EXIT:
        return true;
    default:
        return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST;
    }
}

} // namespace

// The form's window is a child widget of the bridge, not a window of its own.
// It is activated when the focus is in it while its Qt window is active, so
// two bridges in one window are activated in turn as the user moves between
// them, as two forms would be.
class TBridgeHost : public THostWidget<QWidget> {
public:
    TBridgeHost(TCustomForm* form, QWidget* bridge)
        : THostWidget<QWidget>(form, true), FBridge(bridge) {
        setParent(bridge);
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::WindowActivate || !Control()) return THostWidget::event(e);
        const bool r = DefaultEvent(e);
        if (FBridge->isAncestorOf(QApplication::focusWidget()))
            Screen()->FormWindowActivated(static_cast<TCustomForm*>(Control()));
        return r;
    }

private:
    QWidget* FBridge;
};

class TBridgeForm : public TCustomForm {
public:
    explicit TBridgeForm(TQtBridge* bridge) : TCustomForm(nullptr), FBridge(bridge) {}

    void WndProc(TMessage& m) override {
        if (m.Msg == CM_DIALOGKEY && FBridge && DialogKey(m)) return;
        TCustomForm::WndProc(m);
    }

protected:
    QWidget* CreateWindowHandle(const TCreateParams&) override {
        return new TBridgeHost(this, FBridge);
    }
    void CreateHandleDone() override {} // no window flags or title: not a window

private:
    bool DialogKey(TMessage& m) {
        const WORD key = WORD(m.WParam);
        if (key == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
            // From the form's last tab stop (first, going back) Tab goes on
            // through the Qt window's chain.
            const bool forward = GetKeyState(VK_SHIFT) >= 0;
            if (AtEndOfTabOrder(forward) && FBridge->FocusNextQtWidget(forward)) {
                m.Result = 1;
                return true;
            }
            return false;
        }
        if (key == VK_RETURN || key == VK_ESCAPE) {
            TCustomForm::WndProc(m);
            if (m.Result != 0) return true;
            // Enter and Esc that no control of the form takes are the Qt
            // window's: a QDialog's default and cancel buttons. Qt carries an
            // ignored key event on up the parents.
            QWidget* parent = FBridge->parentWidget();
            if (!parent) return true;
            QKeyEvent e(QEvent::KeyPress, key == VK_RETURN ? Qt::Key_Return : Qt::Key_Escape,
                        Qt::NoModifier);
            QCoreApplication::sendEvent(parent, &e);
            m.Result = e.isAccepted() ? 1 : 0;
            return true;
        }
        return false;
    }

    bool AtEndOfTabOrder(bool forward) const {
        std::vector<TWinControl*> all;
        GetTabOrderList(all);
        std::vector<TWinControl*> stops;
        for (TWinControl* c : all)
            if (c->TabStop() && c->CanFocus()) stops.push_back(c);
        const auto at = std::find(stops.begin(), stops.end(), ActiveControl());
        if (at == stops.end()) return true;
        return forward ? at + 1 == stops.end() : at == stops.begin();
    }

    TQtBridge* FBridge;
};

// ---- TQtBridge --------------------------------------------------------------------

TQtBridge::TQtBridge(QWidget* parent) : QWidget(parent) {
    RegisterControlClasses();
    FForm = new TBridgeForm(this);
    connect(qApp, &QApplication::focusChanged, this, &TQtBridge::FocusChanged);
    // A program that made its QApplication itself keeps Qt's descriptions of
    // Qt's own widgets; the painted controls are read through ours.
    InstallAccessibility();
}

TQtBridge::~TQtBridge() {
    disconnect(qApp, nullptr, this, nullptr);
    if (FWatched) disconnect(FWatched, nullptr, this, nullptr);
    FControl = nullptr; // the messages of the form's end are not reported
    delete FForm;
}

TCustomForm* TQtBridge::Form() const {
    return FForm;
}

void TQtBridge::Embed(TWinControl* control) {
    FControl = control;
    control->SetParent(FForm);
    control->SetLeft(0);
    control->SetTop(0);
    FForm->SetBounds(0, 0, std::max(control->Width(), 1), std::max(control->Height(), 1));
    FForm->HandleNeeded();
    FForm->SetVisible(true);
    // The control's own size, once its window exists (an auto-sized edit
    // takes its font's height then).
    FDesigned = QSize(std::max(control->Width(), 1), std::max(control->Height(), 1));

    // Every message of the control passes here after the control handled it:
    // what changed is reported once the outermost message is done.
    const TWndMethod previous = control->WindowProc;
    control->WindowProc = [this, previous](TMessage& m) {
        if (!FControl) {
            previous(m);
            return;
        }
        const bool outermost = FDepth == 0;
        if (outermost) FUserAction = false;
        if (IsUserMessage(m.Msg)) FUserAction = true;
        ++FDepth;
        {
            const auto leave = qScopeGuard([this] { --FDepth; });
            previous(m);
        }
        if (outermost) CheckChanges(FUserAction);
    };
    WatchWidget();
    FState = ReadState();

    ApplySizePolicy();
    resize(FDesigned);
    updateGeometry();
}

// A control of a line's height or so (an edit, a combo, a check box) keeps
// it; a taller one (a grid) grows with the layout both ways.
void TQtBridge::ApplySizePolicy() {
    const bool tall = FDesigned.height() > 3 * fontMetrics().height();
    setSizePolicy(tall ? QSizePolicy::Expanding : QSizePolicy::Preferred,
                  tall ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

QSize TQtBridge::sizeHint() const {
    return FDesigned.isValid() ? FDesigned : QSize(100, fontMetrics().height() + 8);
}

QSize TQtBridge::minimumSizeHint() const {
    const QSize hint = sizeHint();
    const int least = 3 * fontMetrics().height();
    return QSize(std::min(hint.width(), least), sizePolicy().verticalPolicy() == QSizePolicy::Fixed
                                                    ? hint.height()
                                                    : std::min(hint.height(), least));
}

void TQtBridge::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FPlacing) return;
    FPlacing = true;
    const auto placed = qScopeGuard([this] { FPlacing = false; });
    FForm->SetBounds(0, 0, width(), height());
    if (FControl) FControl->SetBounds(0, 0, width(), height());
}

// ---- Properties -------------------------------------------------------------------

QString TQtBridge::text() const {
    return FControl ? FControl->Text() : QString();
}

void TQtBridge::setText(const QString& value) {
    if (!FControl) return;
    FControl->SetText(value);
    CheckChanges(false);
}

QDate TQtBridge::date() const {
    return FControl && HasDate() ? ToQDate(ControlDate()) : QDate();
}

void TQtBridge::setDate(const QDate& value) {
    if (!FControl || !HasDate() || !value.isValid()) return;
    SetControlDate(FromQDate(value));
    CheckChanges(false);
}

bool TQtBridge::isChecked() const {
    return FControl && HasChecked() && ControlChecked();
}

void TQtBridge::setChecked(bool value) {
    if (!FControl || !HasChecked()) return;
    SetControlChecked(value);
    CheckChanges(false);
}

bool TQtBridge::isReadOnly() const {
    return FControl && ControlReadOnly();
}

void TQtBridge::setReadOnly(bool value) {
    if (FControl) SetControlReadOnly(value);
}

// ---- Changes ----------------------------------------------------------------------

TQtBridge::TState TQtBridge::ReadState() const {
    TState s;
    if (!FControl) return s;
    s.Text = FControl->Text();
    if (HasDate()) s.Date = ControlDate();
    if (HasChecked()) s.Checked = ControlChecked();
    try {
        s.Bound = BoundValue();
    } catch (const std::exception&) {
        s.Bound = FState.Bound; // a field that cannot show its value now changed nothing
    }
    return s;
}

void TQtBridge::CheckChanges(bool userAction) {
    if (!FControl) return;
    WatchWidget();
    // A size the control took itself (SetBounds, AutoSize) is its designed
    // size from now on; the layout is asked to place it anew.
    const QSize own(FControl->Width(), FControl->Height());
    if (!FPlacing && own != size() && own.width() > 0 && own.height() > 0) {
        FDesigned = own;
        ApplySizePolicy();
        updateGeometry();
        if (!parentWidget() || !parentWidget()->layout()) resize(own);
    }
    const TState now = ReadState();
    const TState was = std::exchange(FState, now);
    QPointer<TQtBridge> self(this);
    if (now.Text != was.Text) emit textChanged(now.Text);
    if (self && HasDate() && now.Date != was.Date) emit dateChanged(ToQDate(now.Date));
    if (self && HasChecked() && now.Checked != was.Checked) emit checkedChanged(now.Checked);
    if (self && userAction && now.Bound != was.Bound) emit recordChosen(now.Bound);
}

// The control's widget is followed: a RecreateWnd makes a new one.
void TQtBridge::WatchWidget() {
    QWidget* w = FControl ? FControl->Widget() : nullptr;
    if (w == FWatched) return;
    if (FWatched) disconnect(FWatched, nullptr, this, nullptr);
    FWatched = w;
    if (!w) return;
    setFocusProxy(w);
    // Changes that reach the widget without a message of the control (a
    // data link showing another record) are reported as they happen.
    const auto outside = [this] {
        if (FDepth == 0) CheckChanges(false);
    };
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        connect(edit, &QLineEdit::textChanged, this, outside);
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        connect(button, &QAbstractButton::toggled, this, outside);
}

void TQtBridge::FocusChanged(QWidget* old, QWidget* now) {
    if (!FControl) return;
    const bool wasInside = old && isAncestorOf(old);
    const bool isInside = now && isAncestorOf(now);
    // Another widget of the same window took the focus: the control is left
    // as on a form when another control is entered. A message box or another
    // window only deactivates.
    if (wasInside && !isInside && now && now->window() == window())
        RunGuarded([this] { FForm->SetFocusedControl(nullptr); });
    if (isInside && !wasInside && window()->isActiveWindow())
        RunGuarded([this] { Screen()->FormWindowActivated(FForm); });
}

bool TQtBridge::FocusNextQtWidget(bool forward) {
    QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from)) from = this;
    QWidget* top = window();
    for (QWidget* w = from;;) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return false;
        QWidget* target = w;
        while (target->focusProxy())
            target = target->focusProxy();
        if (target == this || isAncestorOf(target) || target->window() != top) continue;
        if ((target->focusPolicy() & Qt::TabFocus) && target->isEnabled() &&
            target->isVisibleTo(top)) {
            target->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}
