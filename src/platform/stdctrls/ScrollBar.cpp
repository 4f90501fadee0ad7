/*
 * Implements a scroll bar control on a QScrollBar, keeping Min, Max, Position, the step sizes and
 * the orientation in fields and copying them to the widget with signals blocked. User actions on
 * the widget become CN_HSCROLL or CN_VSCROLL messages carrying a scroll code. WndProc passes the
 * proposed position through OnScroll, clamps it, and commits it except while the thumb is being
 * dragged. SetParams validates and clamps the range and fires OnChange when the position moves;
 * Loaded clamps a position that was read before its range. Arrow, page, Home and End keys become
 * slider actions and follow the same message path.
 */
#include "ScrollBar.h"

#include "Forms.h"
#include "WinApi.h"
#include "WindowHost.h"

#include <QScrollBar>

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle = {csFramed, csDoubleClicks};
    // The default bar is 121 wide and as high as the system scroll bar height, but never below 16
    // pixels.
    SetBounds(Left(), Top(), 121, std::max(16, GetSystemMetrics(SM_CYHSCROLL)));
    SetTabStop(true);
    PublishEvent("OnChange", OnChange);
    PublishEvent("OnScroll", OnScroll);
}

QScrollBar* TScrollBar::Bar() const {
    return qobject_cast<QScrollBar*>(FWidget.data());
}

QWidget* TScrollBar::CreateWindowHandle(const TCreateParams&) {
    auto* bar = new THostWidget<QScrollBar>(this, false);
    // A user action: the proposed position goes through OnScroll first.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this](int action) {
        TScrollCode code;
        // Qt slider actions map to scroll codes; any other action is ignored and sends nothing.
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            code = scLineDown;
            break;
        case QAbstractSlider::SliderSingleStepSub:
            code = scLineUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = scPageDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = scPageUp;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = scTop;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = scBottom;
            break;
        case QAbstractSlider::SliderMove:
            code = scTrack;
            break;
        default:
            return;
        }
        RunGuarded([this, code] {
            // Only the low 16 bits of the position fit in the message, so WndProc rereads the full
            // value from the bar.
            Perform(FKind == sbHorizontal ? CN_HSCROLL : CN_VSCROLL,
                    MakeWParam(int(code), Bar()->sliderPosition() & 0xFFFF), 0);
        });
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this] {
        RunGuarded([this] {
            // On release, scPosition is sent, so a drag is committed once it ends.
            Perform(FKind == sbHorizontal ? CN_HSCROLL : CN_VSCROLL,
                    MakeWParam(int(scPosition), Bar()->sliderPosition() & 0xFFFF), 0);
        });
    });
    QObject::connect(bar, &QAbstractSlider::valueChanged, bar, [this](int value) {
        RunGuarded([this, value] {
            // A value change that does not come from the bar's own path is committed when it
            // differs from the field; changes made in ApplyParams are blocked and never arrive
            // here.
            if (value != FPosition) SetPosition(value);
        });
    });
    return bar;
}

void TScrollBar::CreateHandleDone() {
    ApplyParams();
}

void TScrollBar::ApplyParams() {
    QScrollBar* bar = Bar();
    if (!bar) return;
    // Signals are blocked so that copying the fields into the bar does not come back as actions or
    // value changes. The range is set before the value, so the value lands inside the new range.
    const QSignalBlocker block(bar);
    bar->setOrientation(FKind == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    bar->setRange(FMin, FMax);
    bar->setSingleStep(FSmallChange);
    bar->setPageStep(FLargeChange);
    bar->setValue(FPosition);
}

void TScrollBar::SetParams(int position, int min, int max) {
    if (max < min)
        throw EInvalidOperation(
            QStringLiteral("Scroll bar property out of range (Min %1 > Max %2)").arg(min).arg(max));
    const bool loading = ComponentState().Contains(csLoading);
    // While a form is read Min and Max may come after Position.
    if (!loading) position = std::clamp(position, min, max);
    // This compares against the old position, before any field is overwritten.
    const bool changed = position != FPosition;
    FMin = min;
    FMax = max;
    FPosition = position;
    ApplyParams();
    // OnChange fires only when the position actually moved and the component is not loading.
    if (changed && !loading) Change();
}

void TScrollBar::Loaded() {
    TWinControl::Loaded();
    // Clamping after loading changes the position silently, without firing OnChange.
    const int clamped = std::clamp(FPosition, FMin, FMax);
    if (clamped != FPosition) {
        FPosition = clamped;
        ApplyParams();
    }
}

void TScrollBar::SetSmallChange(int value) {
    if (value < 1)
        throw EInvalidOperation(
            QStringLiteral("SmallChange must be at least 1 (got %1)").arg(value));
    FSmallChange = value;
    ApplyParams();
}

void TScrollBar::SetLargeChange(int value) {
    if (value < 1)
        throw EInvalidOperation(
            QStringLiteral("LargeChange must be at least 1 (got %1)").arg(value));
    FLargeChange = value;
    ApplyParams();
}

void TScrollBar::SetKind(TScrollBarKind value) {
    if (FKind == value) return;
    FKind = value;
    // A new scroll bar turned on its side keeps its proportions.
    if (!ComponentState().Contains(csLoading)) SetBounds(Left(), Top(), Height(), Width());
    ApplyParams();
}

void TScrollBar::Change() {
    OnChange(this);
}

void TScrollBar::Scroll(TScrollCode code, int& position) {
    OnScroll(this, code, position);
}

void TScrollBar::WndProc(TMessage& m) {
    if (m.Msg == CN_HSCROLL || m.Msg == CN_VSCROLL) {
        QScrollBar* bar = Bar();
        const auto code = TScrollCode(m.WParamLo());
        // The 16 bits of the message are not enough: the bar has the position.
        int position = bar ? bar->sliderPosition() : FPosition;
        // OnScroll may change the proposed position, and the result is clamped to Min..Max
        // afterwards.
        Scroll(code, position);
        position = std::clamp(position, FMin, FMax);
        // The possibly adjusted position is shown on the bar at once, even while dragging.
        if (bar && bar->sliderPosition() != position) bar->setSliderPosition(position);
        // While dragging (scTrack) only the thumb moves, and the commit waits for scPosition on
        // release; without a bar every code commits.
        if (code != scTrack || !bar) SetPosition(position);
        return;
    }
    TWinControl::WndProc(m);
}

void TScrollBar::DefaultHandler(TMessage& m) {
    if (m.Msg == WM_GETDLGCODE) {
        // Only arrow keys are claimed, so Tab and Enter keep their form meaning.
        m.Result = DLGC_WANTARROWS;
        return;
    }
    if (m.Msg == WM_KEYDOWN) {
        // The classic keys: right and down add, left and up subtract.
        if (QScrollBar* bar = Bar()) {
            QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
            switch (m.WParam) {
            case VK_RIGHT:
            case VK_DOWN:
                action = QAbstractSlider::SliderSingleStepAdd;
                break;
            case VK_LEFT:
            case VK_UP:
                action = QAbstractSlider::SliderSingleStepSub;
                break;
            case VK_NEXT:
                action = QAbstractSlider::SliderPageStepAdd;
                break;
            case VK_PRIOR:
                action = QAbstractSlider::SliderPageStepSub;
                break;
            case VK_HOME:
                action = QAbstractSlider::SliderToMinimum;
                break;
            case VK_END:
                action = QAbstractSlider::SliderToMaximum;
                break;
            default:
                break;
            }
            if (action != QAbstractSlider::SliderNoAction) {
                // triggerAction emits actionTriggered, so keys go through OnScroll exactly as
                // mouse actions do.
                bar->triggerAction(action);
                return;
            }
        }
    }
    TWinControl::DefaultHandler(m);
}
