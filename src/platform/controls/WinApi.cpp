/*
 * Maps the classic window-manager calls onto Qt widgets. Sent messages go straight to Perform, and
 * posted ones are queued on the application object. Timers are Qt timers owned by a sink object
 * for each control, which turns them back into WM_TIMER. Mouse capture, metric overrides and
 * device contexts live in function-local static maps. GetDC first looks for the canvas that a
 * BeginPaintScope registered for a paint in progress; otherwise it makes a scratch image canvas,
 * which ReleaseDC frees before it invalidates the control.
 */
#include "WinApi.h"

#include "Forms.h"
#include "WindowHost.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>
#include <map>

LRESULT SendMessage(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam) {
    return control ? control->Perform(msg, wParam, lParam) : 0;
}

// Only a widget that is a TWindowHost with a control reaches a handler; any other handle gives 0.
LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWindowHost* host = HostOf(window);
    return host && host->Control() ? host->Control()->Perform(msg, wParam, lParam) : 0;
}

bool PostMessage(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!control) return false;
    // The QPointer lets the queued call skip a control that was destroyed before the event loop
    // got to it.
    QPointer<TControl> guard(control);
    QMetaObject::invokeMethod(
        qApp,
        [guard, msg, wParam, lParam] {
            if (guard) RunGuarded([&] { guard->Perform(msg, wParam, lParam); });
        },
        Qt::QueuedConnection);
    return true;
}

bool SetWindowPos(TWinControl* control, intptr_t insertAfter, int x, int y, int cx, int cy,
                  UINT flags) {
    if (!control) return false;
    QWidget* w = control->Handle();
    if (!(flags & SWP_NOZORDER)) {
        // Only top-level windows change their stay-on-top flag, and only when it differs. Changing
        // window flags hides a visible widget in Qt, so it is shown again.
        if (w->isWindow() && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
            const bool top = insertAfter == HWND_TOPMOST;
            if (bool(w->windowFlags() & Qt::WindowStaysOnTopHint) != top) {
                const bool visible = w->isVisible();
                w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                if (visible) w->show();
            }
        }
        // Every insertAfter except HWND_BOTTOM raises the widget, including HWND_TOPMOST and
        // HWND_NOTOPMOST.
        if (insertAfter != HWND_BOTTOM)
            w->raise();
        else
            w->lower();
    }
    // Each flag keeps the control's current values. For example, SWP_NOMOVE with cx=100 and cy=20
    // gives SetBounds(Left, Top, 100, 20).
    const int left = (flags & SWP_NOMOVE) ? control->Left() : x;
    const int top = (flags & SWP_NOMOVE) ? control->Top() : y;
    const int width = (flags & SWP_NOSIZE) ? control->Width() : cx;
    const int height = (flags & SWP_NOSIZE) ? control->Height() : cy;
    control->SetBounds(left, top, width, height);
    // With both flags set, the widget is shown and then hidden.
    if (flags & SWP_SHOWWINDOW) w->show();
    if (flags & SWP_HIDEWINDOW) w->hide();
    return true;
}

bool ShowWindow(TWinControl* control, int command) {
    if (!control) return false;
    QWidget* w = control->Handle();
    const bool was = w->isVisible();
    if (command == SW_HIDE)
        w->hide();
    else
        w->show();
    // Returns the visibility before the call; any command other than SW_HIDE shows the widget.
    return was;
}

bool IsWindowVisible(TWinControl* control) {
    return control && control->Widget() && control->Widget()->isVisible();
}

void SetParentWindow(TWinControl* control, TWinControl* newParent) {
    QWidget* w = control->Handle();
    const bool visible = w->isVisible();
    if (newParent) {
        w->setParent(newParent->Handle());
        // setParent hides the widget, so the visibility saved above is restored at the end.
        w->setWindowFlags(Qt::Widget);
    } else {
        w->setParent(nullptr);
        // Top-level as a frameless tool window that neither takes focus nor becomes active when
        // shown. Left and Top then act as screen coordinates.
        w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    w->setGeometry(control->Left(), control->Top(), control->Width(), control->Height());
    if (visible) w->show();
}

// ---- Timers -------------------------------------------------------------------

namespace {

// One for each control: it maps the Qt timer ids it started to the caller's ids.
class TimerSink : public QObject {
public:
    explicit TimerSink(TControl* control) : FControl(control) {}
    void Start(UINT id, UINT ms) {
        // Restarting an id first stops its old timer, so each caller id has at most one Qt timer.
        Stop(id);
        FByQtId[startTimer(int(ms))] = id;
    }
    bool Stop(UINT id) {
        for (auto it = FByQtId.begin(); it != FByQtId.end(); ++it)
            if (it->second == id) {
                killTimer(it->first);
                FByQtId.erase(it);
                return true;
            }
        return false;
    }
    void StopAll() {
        for (const auto& [qtId, id] : FByQtId)
            killTimer(qtId);
        FByQtId.clear();
    }

protected:
    void timerEvent(QTimerEvent* e) override {
        auto it = FByQtId.find(e->timerId());
        if (it == FByQtId.end()) return;
        const UINT id = it->second;
        QPointer<TControl> guard(FControl);
        RunGuarded([&] { guard->Perform(WM_TIMER, id, 0); });
    }

private:
    TControl* FControl;
    // Keyed by Qt's timer id, because timerEvent only knows that id.
    std::map<int, UINT> FByQtId;
};

// Sinks are owned here and keyed by control. KillTimer with the all-bits id erases a sink, and
// destroying the QObject stops its timers.
std::map<const TControl*, std::unique_ptr<TimerSink>>& Timers() {
    static std::map<const TControl*, std::unique_ptr<TimerSink>> timers;
    return timers;
}

// The QPointer becomes null when the capturing control is destroyed, so GetCapture falls back to
// Qt's grabber.
QPointer<TControl>& Captured() {
    static QPointer<TControl> captured;
    return captured;
}

std::map<int, int>& MetricOverrides() {
    static std::map<int, int> overrides;
    return overrides;
}

// The canvas of the paint in progress for each control, set by BeginPaintScope.
std::map<const TControl*, HDC>& PaintCanvases() {
    static std::map<const TControl*, HDC> canvases;
    return canvases;
}

// Canvases handed out by GetDC outside a paint: they draw on a scratch image
// and the control is repainted when they are released.
struct ScratchDC {
    QImage image;
    std::unique_ptr<TCanvas> canvas;
};
// Keyed by the HDC handed out, which is the canvas's own address, so ReleaseDC can find it.
std::map<HDC, std::unique_ptr<ScratchDC>>& ScratchCanvases() {
    static std::map<HDC, std::unique_ptr<ScratchDC>> canvases;
    return canvases;
}

} // namespace

bool SetTimer(TControl* control, UINT id, UINT milliseconds) {
    if (!control) return false;
    auto& sink = Timers()[control];
    if (!sink) sink = std::make_unique<TimerSink>(control);
    // A zero interval becomes 1 ms; SetTimer(c, 5, 0) starts a 1 ms timer.
    sink->Start(id, std::max(1u, milliseconds));
    return true;
}

bool KillTimer(TControl* control, UINT id) {
    auto it = Timers().find(control);
    if (it == Timers().end()) return false;
    // An id with all bits set drops the whole sink, stopping every timer of that control.
    if (id == 0xFFFFFFFFu) {
        Timers().erase(it);
        return true;
    }
    return it->second->Stop(id);
}

void SetCapture(TControl* control) {
    // The previous control's grab is released before the new control grabs.
    if (Captured() && Captured()->Widget()) Captured()->Widget()->releaseMouse();
    Captured() = control;
    if (control && control->Widget()) control->Widget()->grabMouse();
}

void ReleaseCapture() {
    if (Captured() && Captured()->Widget()) Captured()->Widget()->releaseMouse();
    Captured() = nullptr;
}

TControl* GetCapture() {
    if (Captured()) return Captured();
    return FindControl(QWidget::mouseGrabber());
}

TPoint GetCursorPos() {
    const QPoint p = QCursor::pos();
    return TPoint(p.x(), p.y());
}

HWND WindowFromPoint(const TPoint& point) {
    return QApplication::widgetAt(QPoint(point.X, point.Y));
}

void SetWindowCursor(TControl* control, TCursor cursor) {
    if (!control || !control->Widget()) return;
    const QCursor shape = Screen()->CursorShape(cursor);
    // The cursor is set only when its shape changes. Bitmap cursors are set every time, since any
    // two of them report the same shape.
    if (control->Widget()->cursor().shape() != shape.shape() || shape.shape() == Qt::BitmapCursor)
        control->Widget()->setCursor(shape);
}

HWND GetFocus() {
    return QApplication::focusWidget();
}

namespace {
Qt::KeyboardModifiers& LastModifiers() {
    static Qt::KeyboardModifiers modifiers;
    return modifiers;
}
} // namespace

void SetInputModifiers(Qt::KeyboardModifiers modifiers) {
    LastModifiers() = modifiers;
}
Qt::KeyboardModifiers InputModifiers() {
    return LastModifiers();
}

short GetKeyState(int vk) {
    // Modifiers come from the last input event recorded by SetInputModifiers, and buttons from
    // Qt's live state. Keys not listed always read as up.
    const Qt::KeyboardModifiers mods = LastModifiers();
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    bool down = false;
    switch (vk) {
    case VK_SHIFT:
        down = mods & Qt::ShiftModifier;
        break;
    case VK_CONTROL:
        down = mods & Qt::ControlModifier;
        break;
    case VK_MENU:
        down = mods & Qt::AltModifier;
        break;
    case VK_LBUTTON:
        down = buttons & Qt::LeftButton;
        break;
    case VK_RBUTTON:
        down = buttons & Qt::RightButton;
        break;
    case VK_MBUTTON:
        down = buttons & Qt::MiddleButton;
        break;
    default:
        break;
    }
    return down ? short(0x8000) : 0;
}

int GetSystemMetrics(int index) {
    // Test overrides win over everything else.
    if (auto it = MetricOverrides().find(index); it != MetricOverrides().end()) return it->second;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, the screen metrics fall back to 1024x768.
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QStyle* style = QApplication::style();
    switch (index) {
    case SM_CXSCREEN:
        return geometry.width();
    case SM_CYSCREEN:
        return geometry.height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
        return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 3;
    case SM_CYCAPTION:
        return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 20;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CYMENU:
        return 20;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return style ? style->pixelMetric(QStyle::PM_ScrollBarSliderMin) : 16;
    // Metrics not listed here read as 0.
    default:
        return 0;
    }
}

void SetSystemMetricForTesting(int index, int value) {
    MetricOverrides()[index] = value;
}
void ClearSystemMetricOverrides() {
    MetricOverrides().clear();
}
bool NewStyleControls() {
    return true;
}

// ---- Device contexts ----------------------------------------------------------

BeginPaintScope::BeginPaintScope(TControl* control, HDC dc) : FControl(control) {
    // Scopes nest: the DC already registered for the control is kept, and the destructor restores
    // it.
    auto& map = PaintCanvases();
    auto it = map.find(control);
    FPrevious = it == map.end() ? nullptr : it->second;
    map[control] = dc;
}

BeginPaintScope::~BeginPaintScope() {
    // With no earlier scope, the entry is removed, so GetDC makes scratch canvases again.
    if (FPrevious)
        PaintCanvases()[FControl] = FPrevious;
    else
        PaintCanvases().erase(FControl);
}

HDC GetDC(TWinControl* control) {
    // Inside a paint, GetDC returns that paint's canvas. ReleaseDC does not find it among the
    // scratch canvases and leaves it alone.
    if (auto it = PaintCanvases().find(control); it != PaintCanvases().end()) return it->second;
    auto scratch = std::make_unique<ScratchDC>();
    const QSize size =
        control->Widget() ? control->Widget()->size() : QSize(control->Width(), control->Height());
    // The image is at least 1x1, so a control of zero size still gets a canvas.
    scratch->image = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    scratch->canvas = std::make_unique<TCanvas>(&scratch->image);
    scratch->canvas->Font()->Assign(control->Font());
    HDC dc = scratch->canvas.get();
    ScratchCanvases()[dc] = std::move(scratch);
    return dc;
}

void ReleaseDC(TWinControl* control, HDC dc) {
    auto it = ScratchCanvases().find(dc);
    if (it == ScratchCanvases().end()) return;
    // Erasing frees the image and its canvas, so what was drawn on them is discarded. The
    // invalidation makes the next paint draw the control again.
    ScratchCanvases().erase(it);
    if (control) control->Invalidate();
}

// BeginPaint and EndPaint are GetDC and ReleaseDC under other names.
HDC BeginPaint(TWinControl* control) {
    return GetDC(control);
}
void EndPaint(TWinControl* control, HDC dc) {
    ReleaseDC(control, dc);
}

// The erase flag is ignored; a null rect repaints the whole widget.
void InvalidateRect(TControl* control, const TRect* rect, bool) {
    if (!control || !control->Widget()) return;
    if (rect)
        control->Widget()->update(rect->ToQRect());
    else
        control->Widget()->update();
}

// Qt repaints what it has to; the classic call only saves work.
void ValidateRect(TControl*, const TRect*) {
}
