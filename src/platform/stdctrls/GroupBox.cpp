/*
 * Wraps a QGroupBox as a container control whose title follows Caption and whose client area
 * leaves out the title band and the frame.
 */
#include "GroupBox.h"

#include "WindowHost.h"

#include <QGroupBox>

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents,
                    csSetCaption,      csDoubleClicks, csReplicatable};
    SetBounds(Left(), Top(), 185, 105);
}

QGroupBox* TCustomGroupBox::GroupBox() const {
    return qobject_cast<QGroupBox*>(FWidget.data());
}

QWidget* TCustomGroupBox::CreateWindowHandle(const TCreateParams& params) {
    auto* box = new THostWidget<QGroupBox>(this, false);
    box->setTitle(params.Caption);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

void TCustomGroupBox::TextChanged() {
    if (QGroupBox* box = GroupBox()) box->setTitle(Caption());
}

TRect TCustomGroupBox::ClientRect() const {
    TRect r = Rect(0, 0, Width(), Height());
    // For example, a 185x105 box with a 13-pixel font height gives (0,13,185,105), and inflating
    // by -2 makes it (2,15,183,103).
    r.Top += QFontMetrics(Font()->ToQFont()).height();
    InflateRect(r, -2, -2);
    // The clamps keep the size from going negative when the box is smaller than its title and
    // frame.
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    if (r.Right < r.Left) r.Right = r.Left;
    return r;
}

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {
}
