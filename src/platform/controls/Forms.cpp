/*
 * Puts top-level forms on parentless Qt windows and keeps the Screen registry of forms and cursors
 * and the Application object that runs the event loop and reports exceptions. A form adds itself
 * to Screen when constructed and removes itself when destroyed. Its window flags and size limits
 * are derived from the border style, border icons and form style each time one of them changes.
 * Show and ShowModal create the handle, show the window and then move the focus. ShowModal runs a
 * nested QEventLoop that SetModalResult or Close ends, and it loops again while OnCloseQuery or
 * OnClose refuses. SetFocusedControl sends CM_EXIT up and CM_ENTER down the parent chain, and
 * Screen turns window activation into CM_DEACTIVATE and CM_ACTIVATE.
 */
#include "Forms.h"

#include "Accessibility.h"
#include "FormStream.h"
#include "TerminationSignals.h"
#include "WinApi.h"
#include "WindowHost.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QScreen>

// ---- TCustomForm --------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // Forms start hidden, unlike the TControl default; only Show and ShowModal set this back to
    // true.
    FVisible = false;
    SetColor(clBtnFace);
    SetParentColor(false);
    SetParentFont(false);
    ControlStyle << csAcceptsControls;
    PublishEvent("OnCreate", OnCreate);
    PublishEvent("OnActivate", OnActivate);
    PublishEvent("OnDeactivate", OnDeactivate);
    PublishEvent("OnDestroy", OnDestroy);
    PublishEvent("OnShow", OnShow);
    PublishEvent("OnHide", OnHide);
    PublishEvent("OnClose", OnClose);
    PublishEvent("OnCloseQuery", OnCloseQuery);
    // ActiveForm searches this registry, so every form must be in it until its destructor runs.
    Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
    // Ends a running ShowModal loop so that its exec returns.
    if (FModalLoop) FModalLoop->exit(0);
    DoDestroy();
    Screen()->RemoveForm(this);
}

void TCustomForm::LoadFromResource(const String& path) {
    ReadComponentRes(this, path);
    DoCreate();
}

void TCustomForm::Loaded() {
    TWinControl::Loaded();
    if (FWidget) FWidget->hide();
}

void TCustomForm::DoCreate() {
    FCreated = true;
    OnCreate(this);
}

void TCustomForm::DoDestroy() {
    // OnDestroy fires at most once, and never for a form whose DoCreate has not run.
    if (FDestroyCalled || !FCreated) return;
    FDestroyCalled = true;
    // An exception from OnDestroy is reported here instead of leaving the destructor.
    try {
        OnDestroy(this);
    } catch (const std::exception& e) {
        Application()->HandleException(e);
    }
}

void TCustomForm::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    // Without the child and visible bits and without a parent, the widget becomes its own
    // top-level window.
    params.Style &= ~(WS_CHILD | WS_VISIBLE);
    params.WndParent = nullptr;
}

QWidget* TCustomForm::CreateWindowHandle(const TCreateParams& params) {
    auto* w = new THostWidget<QWidget>(this, true);
    // Closing the window through the window system does not delete the widget.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    return w;
}

void TCustomForm::CreateHandleDone() {
    // Flags are applied only now because ApplyWindowFlags does nothing until the widget exists.
    ApplyWindowFlags();
    FWidget->setWindowTitle(Caption());
}

void TCustomForm::ApplyWindowFlags() {
    if (!FWidget) return;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FBorderStyle == bsDialog)
        flags =
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    else if (FBorderStyle == bsNone)
        flags = Qt::Window | Qt::FramelessWindowHint;
    else {
        // This branch covers bsSingle, bsSizeable and the tool-window styles. For example,
        // bsSingle with biSystemMenu and biMaximize gets a close button but no maximize button,
        // because maximize also needs bsSizeable.
        if (FBorderIcons.Contains(biSystemMenu))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (FBorderIcons.Contains(biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
        if (FBorderIcons.Contains(biMaximize) && FBorderStyle == bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    if (FFormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    // Changing the window flags hides the widget in Qt, so its visibility is saved here and
    // restored at the end.
    const bool visible = FWidget->isVisible();
    // Flags are set only when they differ, because each change makes a new native window.
    if (FWidget->windowFlags() != flags) {
        // New flags make a new native window, which would take the position
        // as its client area's: put the frame back where Left and Top say.
        FWidget->setWindowFlags(flags);
        FWidget->move(FLeft, FTop);
    }
    // Fixed styles pin the size to Width and Height. Sizeable styles clear any earlier pin, so
    // switching from bsDialog to bsSizeable frees resizing again.
    if (FBorderStyle != bsSizeable && FBorderStyle != bsSizeToolWin)
        FWidget->setFixedSize(FWidth, FHeight);
    else
        FWidget->setMinimumSize(0, 0), FWidget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (visible) FWidget->show();
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
    const bool fixed = FWidget && FBorderStyle != bsSizeable && FBorderStyle != bsSizeToolWin;
    // The new fixed size is set first, because the old fixed minimum and maximum would otherwise
    // clamp the geometry the base class applies.
    if (fixed) FWidget->setFixedSize(width, height);
    TWinControl::SetBounds(left, top, width, height);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
    FBorderStyle = value;
    ApplyWindowFlags();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
    FBorderIcons = value;
    ApplyWindowFlags();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
    FFormStyle = value;
    ApplyWindowFlags();
}

void TCustomForm::SetPixelsPerInch(int value) {
    FPixelsPerInch = value;
    Font()->SetPixelsPerInch(value);
}

void TCustomForm::CenterOnScreen() {
    // Integer centring: a screen 1920 pixels wide and a form 800 wide give Left = 560.
    SetBounds((Screen()->Width() - Width()) / 2, (Screen()->Height() - Height()) / 2, Width(),
              Height());
}

void TCustomForm::Show() {
    HandleNeeded();
    // A poScreenCenter form is centred again each time it is shown.
    if (FPosition == poScreenCenter) CenterOnScreen();
    ApplyWindowFlags();
    FVisible = true;
    FWidget->show();
    FWidget->raise();
    FWidget->activateWindow();
    OnShow(this);
    // The focus goes to ActiveControl if it can take it, otherwise to the first tab stop in tab
    // order.
    if (FActiveControl && FActiveControl->CanFocus())
        FActiveControl->SetFocus();
    else if (TWinControl* first = FindNextControl(nullptr, true, true, false))
        first->SetFocus();
}

TModalResult TCustomForm::ShowModal() {
    // A nested ShowModal on the same form is refused.
    if (FModalLoop) throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    FModalResult = mrNone;
    HandleNeeded();
    // The window that was active gets the activation back when this one closes.
    QPointer<QWidget> previous = QApplication::activeWindow();
    // Modality is set before Show, because Qt applies a window's modality only when the window is
    // shown.
    FWidget->setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    FModalLoop = &loop;
    // If the widget is deleted while the loop runs, the guard becomes null and the loop stops.
    QPointer<QWidget> guard(FWidget);
    while (FModalResult == mrNone && guard && guard->isVisible() && !Application()->Terminated()) {
        loop.exec();
        // A result set by SetModalResult exits exec and is then put to CloseQuery and OnClose. For
        // example, Cancel sets mrCancel, OnCloseQuery answers false, the result goes back to
        // mrNone and exec runs again.
        if (FModalResult != mrNone) {
            if (!CloseQuery()) {
                FModalResult = mrNone;
                continue;
            }
            TCloseAction action = caHide;
            DoClose(action);
            if (action == caNone) FModalResult = mrNone;
        }
    }
    // Cleared before hiding, so a later SetModalResult only stores its value.
    FModalLoop = nullptr;
    if (FWidget) {
        FWidget->hide();
        FWidget->setWindowModality(Qt::NonModal);
    }
    FVisible = false;
    OnHide(this);
    // previous may have been destroyed while the modal loop ran.
    if (previous && previous->isVisible()) previous->activateWindow();
    return FModalResult;
}

void TCustomForm::SetModalResult(TModalResult value) {
    FModalResult = value;
    // Setting mrNone only stores the value; any other value ends the modal loop.
    if (value != mrNone && FModalLoop) FModalLoop->exit(0);
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
    OnClose(this, action);
}

void TCustomForm::Close() {
    // During ShowModal, Close only sets mrCancel; the query and OnClose then run inside
    // ShowModal's loop.
    if (FModalLoop) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    if (FWidget) FWidget->hide();
    FVisible = false;
    OnHide(this);
    // Closing the main form ends the application whatever the action. Other forms are freed only
    // for caFree; caHide, the default, just hides them.
    if (Application()->MainForm() == this)
        Application()->Terminate();
    else if (action == caFree)
        Release();
}

void TCustomForm::Release() {
    // Deletion is queued so the form is not freed while its own handler is on the stack; self
    // becomes null if the form is deleted first.
    QPointer<TCustomForm> self(this);
    QMetaObject::invokeMethod(
        qApp, [self] { Free(self.data()); }, Qt::QueuedConnection);
}

bool TCustomForm::Active() const {
    // Active follows Qt's active window, not the form Screen last recorded as activated.
    return FWidget && FWidget->isActiveWindow();
}

void TCustomForm::Activate() {
    OnActivate(this);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (FActiveControl == control) return;
    // While loading, the control may not be parented or focusable yet, so it is stored without
    // checks.
    if (ComponentState().Contains(csLoading)) {
        FActiveControl = control;
        return;
    }
    if (control && (!control->CanFocus() || GetParentForm(control) != this))
        throw EInvalidOperation(QStringLiteral("Invalid ActiveControl"));
    FActiveControl = control;
    // The focus moves now only if the window is active; otherwise Show focuses ActiveControl
    // later.
    if (control && Active()) control->SetFocus();
}

void TCustomForm::FocusControl(TWinControl* control) {
    if (control && control->CanFocus()) control->SetFocus();
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
    if (FFocusedControl == control) return true;
    // Stored first so that, after each CM_EXIT or CM_ENTER, the code can tell whether a handler
    // moved the focus elsewhere.
    FFocusedControl = control;
    // Leave every control that does not contain the new one, innermost first.
    while (FActiveControl && !FActiveControl->ContainsControl(control)) {
        TWinControl* leaving = FActiveControl;
        // ActiveControl climbs one parent per pass and becomes null past a direct child of the
        // form. For example, moving from Edit1 in Panel1 to Edit2 on the form sends CM_EXIT to
        // Edit1, then to Panel1, then enters Edit2.
        FActiveControl = leaving->Parent() == this ? nullptr : leaving->Parent();
        leaving->Perform(CM_EXIT);
        if (FFocusedControl != control) return false; // the focus moved on while leaving
    }
    // Enter from the outermost control down to the new one.
    while (FActiveControl != control) {
        TWinControl* next = control;
        // Finds the outermost ancestor of the target not yet entered. With no active control and
        // Edit3 inside GroupBox inside Panel, the passes enter Panel, then GroupBox, then Edit3.
        while (next->Parent() && next->Parent() != FActiveControl && next->Parent() != this)
            next = next->Parent();
        FActiveControl = next;
        next->Perform(CM_ENTER);
        if (FFocusedControl != control) return false;
    }
    return true;
}

void TCustomForm::ControlDestroyed(TWinControl* control) {
    // Drops focus pointers that lie inside the control being destroyed.
    if (FActiveControl && control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
    if (FFocusedControl && control->ContainsControl(FFocusedControl)) FFocusedControl = nullptr;
}

bool TCustomForm::HandleDialogKey(TMessage& m) {
    const WORD key = WORD(m.WParam);
    // A negative key state means the key is held down.
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_TAB:
        // Ctrl+Tab is not taken here, so it passes on to the base handling.
        if (ctrl) return false;
        SelectNext(FActiveControl, !shift, true);
        m.Result = 1;
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // Arrow keys move among the siblings in the active control's parent and ignore TabStop;
        // Right and Down go forward, Left and Up go back.
        if (FActiveControl && FActiveControl->Parent()) {
            FActiveControl->Parent()->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN,
                                                 false);
            m.Result = 1;
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TCustomForm::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_DIALOGKEY:
        if (HandleDialogKey(m)) return;
        break; // Enter and Esc are offered to the buttons
    case CM_ACTIVATE:
        Activate();
        return;
    case CM_DEACTIVATE:
        OnDeactivate(this);
        return;
    case WM_CLOSE:
        // Every window close goes through Close, so the close query and OnClose apply to it.
        Close();
        m.Result = 0;
        return;
    case CM_RELEASE:
        Release();
        return;
    default:
        break;
    }
    TWinControl::WndProc(m);
}

TForm::TForm(TComponent* AOwner) : TCustomForm(AOwner) {
}

// ---- TScreen ------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
    // crDefault and crArrow share the arrow shape, and crNoDrop and crNo share the forbidden
    // shape.
    FCursors[crDefault] = QCursor(Qt::ArrowCursor);
    FCursors[crNone] = QCursor(Qt::BlankCursor);
    FCursors[crArrow] = QCursor(Qt::ArrowCursor);
    FCursors[crCross] = QCursor(Qt::CrossCursor);
    FCursors[crIBeam] = QCursor(Qt::IBeamCursor);
    FCursors[crSize] = QCursor(Qt::SizeAllCursor);
    FCursors[crSizeNESW] = QCursor(Qt::SizeBDiagCursor);
    FCursors[crSizeNS] = QCursor(Qt::SizeVerCursor);
    FCursors[crSizeNWSE] = QCursor(Qt::SizeFDiagCursor);
    FCursors[crSizeWE] = QCursor(Qt::SizeHorCursor);
    FCursors[crUpArrow] = QCursor(Qt::UpArrowCursor);
    FCursors[crHourGlass] = QCursor(Qt::WaitCursor);
    FCursors[crDrag] = QCursor(Qt::DragCopyCursor);
    FCursors[crNoDrop] = QCursor(Qt::ForbiddenCursor);
    FCursors[crHSplit] = QCursor(Qt::SplitHCursor);
    FCursors[crVSplit] = QCursor(Qt::SplitVCursor);
    FCursors[crMultiDrag] = QCursor(Qt::DragMoveCursor);
    FCursors[crSQLWait] = QCursor(Qt::BusyCursor);
    FCursors[crNo] = QCursor(Qt::ForbiddenCursor);
}

QCursor TScreen::CursorShape(TCursor index) const {
    auto it = FCursors.find(int(index));
    // An unknown index falls back to the arrow.
    return it == FCursors.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

void TScreen::SetCursorShape(TCursor index, const QCursor& cursor) {
    FCursors[int(index)] = cursor;
    // Controls that already show this cursor index take the new shape.
    for (QWidget* widget : QApplication::allWidgets())
        if (TWindowHost* host = HostOf(widget);
            host && host->Control() && host->Control()->Cursor() == index)
            widget->setCursor(cursor);
}

void TScreen::SetCursor(TCursor value) {
    if (value == FCursor) return;
    // Exactly one Qt override cursor is pushed while FCursor is not crDefault, which keeps the
    // pushes and pops balanced.
    if (FCursor != crDefault) QApplication::restoreOverrideCursor();
    FCursor = value;
    if (value != crDefault) QApplication::setOverrideCursor(CursorShape(value));
}

int TScreen::Width() const {
    return GetSystemMetrics(SM_CXSCREEN);
}
int TScreen::Height() const {
    return GetSystemMetrics(SM_CYSCREEN);
}

TCustomForm* TScreen::ActiveForm() const {
    for (TCustomForm* f : FForms)
        if (f->Active()) return f;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const {
    // Null if the focused widget belongs to no windowed control.
    return FindWinControl(QApplication::focusWidget());
}

void TScreen::FormWindowActivated(TCustomForm* form) {
    if (FActivatedForm == form) return;
    QPointer<TCustomForm> previous = FActivatedForm;
    FActivatedForm = form;
    QPointer<TCustomForm> guard(form);
    // A form already being destroyed gets no CM_DEACTIVATE. The guard skips activation if the
    // deactivate handler destroyed the new form.
    if (previous && !previous->ComponentState().Contains(csDestroying))
        RunGuarded([&] { previous->Perform(CM_DEACTIVATE); });
    if (guard) RunGuarded([&] { form->Perform(CM_ACTIVATE); });
}

void TScreen::RemoveForm(TCustomForm* form) {
    FForms.erase(std::remove(FForms.begin(), FForms.end(), form), FForms.end());
}

// ---- TApplication -------------------------------------------------------------

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
}
TApplication::~TApplication() = default;

void TApplication::Initialize(int& argc, char** argv) {
    // Before the QApplication, so the controls' own descriptions come first.
    InstallAccessibility();
    // An existing Qt application object is reused instead of making a second one.
    if (!QCoreApplication::instance()) FQtApplication = std::make_unique<QApplication>(argc, argv);
    RegisterControlClasses();
    QuitOnTerminationSignals([this] { Terminate(); });
}

void TApplication::Run() {
    if (!FMainForm) return;
    FMainForm->Show();
    while (!FTerminated) {
        QApplication::exec();
        break;
    }
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate() {
    // Set before the exit so that ShowModal's loop condition also sees it.
    FTerminated = true;
    QCoreApplication::exit(0);
}

String TApplication::ExeName() const {
    return QCoreApplication::applicationFilePath();
}

void TApplication::HandleException(const std::exception& e) {
    // EAbort is silent by design of the exception model.
    if (dynamic_cast<const EAbort*>(&e)) return;
    if (auto* ex = dynamic_cast<const Exception*>(&e)) {
        // An OnException handler takes over reporting completely.
        if (OnException) {
            OnException(this, *ex);
            return;
        }
        ShowException(*ex);
        return;
    }
    // Other standard exceptions are wrapped so that they show their what() text.
    ShowException(Exception(QString::fromUtf8(e.what())));
}

void TApplication::ShowException(const Exception& e) {
    String message = e.Message();
    // A message without a final full stop gets one: "Disk full" becomes "Disk full.".
    if (!message.isEmpty() && !message.endsWith(QLatin1Char('.'))) message += QLatin1Char('.');
    // MessageSink, when set, replaces the message box.
    if (MessageSink) {
        MessageSink(message);
        return;
    }
    QMessageBox::critical(Screen()->ActiveForm() ? Screen()->ActiveForm()->Widget() : nullptr,
                          FTitle, message);
}

TApplication* Application() {
    // Created on first use and never deleted.
    static TApplication* app = new TApplication(nullptr);
    return app;
}

TScreen* Screen() {
    static TScreen* screen = new TScreen(nullptr);
    return screen;
}

void RunGuarded(const std::function<void()>& step) {
    // Keeps an exception from a message step from escaping into Qt's event dispatch.
    try {
        step();
    } catch (const std::exception& e) {
        Application()->HandleException(e);
    }
}
