/*
 * Draws a picture in a windowless control, either at its own size at the top left, centred, or
 * stretched over the client area. The picture's change callback runs PictureChanged, which first
 * pushes the Transparent setting onto the graphic and then resizes the control and repaints it.
 * The destructor unhooks that callback.
 */
#include "Image.h"

TImage::TImage(TComponent* AOwner)
    : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    ControlStyle << csReplicatable;
    SetBounds(Left(), Top(), 105, 105);
    FPicture->OnChange = [this](TObject*) { PictureChanged(); };
}

TImage::~TImage() {
    // FPicture is destroyed only after this body runs, and its callback captures this, so it is
    // cleared first.
    FPicture->OnChange = nullptr;
}

TRect TImage::DestRect() const {
    const int w = FPicture->Width(), h = FPicture->Height();
    // Stretch takes precedence over Center.
    if (FStretch) return ClientRect();
    // For example, a 50x30 picture in a 105x105 control gives Bounds(27,37,50,30). A picture
    // larger than the control gets negative offsets and is cropped evenly on both sides.
    if (FCenter) return Bounds((Width() - w) / 2, (Height() - h) / 2, w, h);
    return Bounds(0, 0, w, h);
}

void TImage::Paint() {
    TGraphic* graphic = FPicture->Graphic();
    if (!graphic || graphic->Empty()) return;
    Canvas()->StretchDraw(DestRect(), graphic);
}

void TImage::WndProc(TMessage& m) {
    // Only the picture is drawn: the parent shows through around it.
    if (m.Msg == WM_ERASEBKGND) {
        m.Result = 1;
        return;
    }
    TGraphicControl::WndProc(m);
}

void TImage::PictureChanged() {
    if (TGraphic* graphic = FPicture->Graphic()) {
        // Returning here avoids resizing and repainting twice, because the re-entered call does
        // both once the setting matches.
        if (graphic->Transparent() != FTransparent) {
            graphic->SetTransparent(FTransparent); // comes back here once
            return;
        }
    }
    AdjustSize();
    Invalidate();
}

void TImage::AdjustSize() {
    // Resizing is skipped while loading, and Loaded runs PictureChanged afterwards to catch up.
    if (!FAutoSize || ComponentState().Contains(csLoading)) return;
    // A picture with a zero width or height leaves the bounds unchanged.
    if (FPicture->Width() > 0 && FPicture->Height() > 0)
        SetBounds(Left(), Top(), FPicture->Width(), FPicture->Height());
}

void TImage::Loaded() {
    TGraphicControl::Loaded();
    PictureChanged();
}

void TImage::SetAutoSize(bool value) {
    if (FAutoSize == value) return;
    FAutoSize = value;
    AdjustSize();
}

void TImage::SetCenter(bool value) {
    if (FCenter == value) return;
    FCenter = value;
    Invalidate();
}

void TImage::SetStretch(bool value) {
    if (FStretch == value) return;
    FStretch = value;
    Invalidate();
}

void TImage::SetTransparent(bool value) {
    if (FTransparent == value) return;
    FTransparent = value;
    PictureChanged();
}
