#include "ImgEnlg.h"

#include "Pictora.h"
#include "WinApi.h"

#include <cstring>

// ---- TEnlargeOptions --------------------------------------------------------------

TEnlargeOptions::TEnlargeOptions(TPictora* image) : FImage(image) {
}

bool TEnlargeOptions::Reading() const {
    return FImage && FImage->ComponentState().Contains(csReading);
}

bool TEnlargeOptions::Running() const {
    return FImage && !FImage->ComponentState().Contains(csDesigning);
}

void TEnlargeOptions::SetEnlargePercentage(int value) {
    if (value <= 0) return;
    FEnlargePercentage = value;
    if (!Reading()) FEnlargeMethod = emPercentage;
}

void TEnlargeOptions::SetFixedHeight(int value) {
    if (value < 0) return;
    FFixedHeight = value;
    if (!Reading()) FEnlargeMethod = emFixed;
}

void TEnlargeOptions::SetFixedWidth(int value) {
    if (value < 0) return;
    FFixedWidth = value;
    if (!Reading()) FEnlargeMethod = emFixed;
}

void TEnlargeOptions::SetEnlargeWhen(TEnlargeWhens value) {
    if (value == FEnlargeWhen) return;
    const bool hovered = FEnlargeWhen.Contains(ewFlyOver);
    if (Running() && hovered && !value.Contains(ewFlyOver)) KillTimer(FImage, kFlyOverTimer);
    FEnlargeWhen = value;
    if (Running() && value.Contains(ewFlyOver)) SetTimer(FImage, kFlyOverTimer, kFlyOverInterval);
}

void TEnlargeOptions::EnlargedSizeOf(int pictureWidth, int pictureHeight, int& width,
                                     int& height) const {
    switch (FEnlargeMethod) {
    case emOriginalSize:
        width = pictureWidth;
        height = pictureHeight;
        break;
    case emPercentage:
        // Exact in integers: 10 % of 100 px is 10 px, not the 9 px that a
        // product with 0.1 truncates to.
        width = int(int64_t(pictureWidth) * FEnlargePercentage / 100);
        height = int(int64_t(pictureHeight) * FEnlargePercentage / 100);
        break;
    case emFixed:
        width = FFixedWidth;
        height = FFixedHeight;
        break;
    }
}

void TEnlargeOptions::GetEnlargedSize(int& width, int& height) const {
    TEnlargeImage* popup = FImage ? FImage->EnlargeImage() : nullptr;
    if (!popup) return;
    const TPicture* picture = popup->ShownPicture();
    EnlargedSizeOf(picture ? picture->Width() : 0, picture ? picture->Height() : 0, width, height);
}

void TEnlargeOptions::Assign(TPersistent* source) {
    auto* other = qobject_cast<TEnlargeOptions*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    FAlignHorizontally = other->FAlignHorizontally;
    FAlignVertically = other->FAlignVertically;
    FEnlargeMethod = other->FEnlargeMethod;
    FEnlargePercentage = other->FEnlargePercentage;
    FFixedHeight = other->FFixedHeight;
    FFixedWidth = other->FFixedWidth;
    SetEnlargeWhen(other->FEnlargeWhen);
}

// ---- TPictureCache ----------------------------------------------------------------

std::shared_ptr<const TPicture> TPictureCache::Get(const QByteArray& bytes, String* error) {
    if (bytes.isEmpty()) return nullptr;
    for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
        // The same record buffer hands out the same bytes; other bytes of the
        // same size are compared in full.
        const bool same =
            it->Bytes.size() == bytes.size() &&
            (it->Bytes.constData() == bytes.constData() ||
             std::memcmp(it->Bytes.constData(), bytes.constData(), size_t(bytes.size())) == 0);
        if (!same) continue;
        FEntries.splice(FEntries.begin(), FEntries, it);
        if (error) *error = FEntries.front().Error;
        return FEntries.front().Picture;
    }
    Entry entry;
    entry.Bytes = bytes;
    ++FDecodeCount;
    try {
        auto picture = std::make_shared<TPicture>();
        picture->LoadFromBytes(bytes);
        entry.Picture = std::move(picture);
    } catch (const Exception& e) {
        entry.Error = e.Message();
    }
    // Decoded pixels at 32 bits each, and the blob the entry is found by.
    entry.Cost = bytes.size();
    if (entry.Picture) entry.Cost += int64_t(entry.Picture->Width()) * entry.Picture->Height() * 4;
    FBytes += entry.Cost;
    FEntries.push_front(std::move(entry));
    while (FEntries.size() > 1 && (int(FEntries.size()) > FCapacity || FBytes > FByteBudget)) {
        FBytes -= FEntries.back().Cost;
        FEntries.pop_back();
    }
    if (error) *error = FEntries.front().Error;
    return FEntries.front().Picture;
}

// ---- TReadOnlyBlobStream ----------------------------------------------------------

TReadOnlyBlobStream::TReadOnlyBlobStream(TBlobField* field)
    : FField(field), FDataSet(field ? field->DataSet() : nullptr) {
    OpenForReading();
    if (!FDataSet || !FDataSet->Active()) return;
    // Only a record the database holds can be read: not a new one that is
    // not posted yet.
    const TRecordBuffer* buffer = FDataSet->ActiveBuffer();
    if (!buffer || buffer->Inserted || FDataSet->WindowRecordCount() == 0) return;
    try {
        FBlob = FField->StoredBytes();
        FOpened = true;
    } catch (const EDBEngineError& e) {
        // Deleted meanwhile: nothing to read, as for a new record.
        const int code = e.ErrorCount() ? e.ErrorCode(0) : 0;
        if (code != DBEngine::ecRecordDeleted && code != DBEngine::ecRecordNotFound) throw;
    }
}

int64_t TReadOnlyBlobStream::ReadAt(int64_t position, char* buffer, int64_t count) {
    if (!FOpened || position < 0 || position >= FBlob.size() || count <= 0) return 0;
    const int64_t n = std::min<int64_t>(count, FBlob.size() - position);
    std::memcpy(buffer, FBlob.constData() + position, size_t(n));
    return n;
}

QByteArray ReadGraphicBlob(TStream& stream) {
    stream.Seek(0, soFromBeginning);
    QByteArray bytes(stream.Size(), Qt::Uninitialized);
    bytes.resize(stream.Read(bytes.data(), bytes.size()));
    return WithoutGraphicHeader(bytes);
}

// ---- TEnlargeImage ----------------------------------------------------------------

TEnlargeImage::TEnlargeImage(TPictora* owner) : TDBImage(owner), FOwnerImage(owner) {
    SetStretch(true);
    SetTabStop(false);
    SetVisible(false);
    SetBorderStyle(bsNone);
    ControlStyle << csClickEvents;
}

void TEnlargeImage::SetShownPicture(std::shared_ptr<const TPicture> picture) {
    FShown = std::move(picture);
    Invalidate();
}

void TEnlargeImage::CreateParams(TCreateParams& params) {
    TDBImage::CreateParams(params);
    // A pop-up on the desktop, above other windows, that never takes the focus.
    params.Style = (params.Style & ~WS_CHILD) | WS_POPUP;
    params.WindowClassStyle |= CS_SAVEBITS;
    if (NewStyleControls()) params.ExStyle |= WS_EX_TOOLWINDOW;
}

void TEnlargeImage::CreateWnd() {
    TDBImage::CreateWnd();
    if (ComponentState().Contains(csDesigning)) return;
    // Told that it has the focus; the keyboard focus itself stays in the image.
    TMessage m{WM_SETFOCUS, 0, 0, 0};
    DefaultHandler(m);
}

void TEnlargeImage::Click() {
    TDBImage::Click();
    // Posted, not sent: the pop-up is destroyed by the Esc it sends, which
    // must not happen while it is still handling its own click.
    if (FOwnerImage) {
        FOwnerImage->SetFlyOverArmed(false);
        PostMessage(FOwnerImage, WM_KEYDOWN, VK_ESCAPE, 0);
    }
}

void TEnlargeImage::Paint() {
    if (ControlState.Contains(csPaintCopy)) return;
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    TGraphic* graphic = FShown ? FShown->Graphic() : nullptr;
    if (graphic && !graphic->Empty())
        canvas->StretchDraw(r, graphic);
    else
        canvas->FillRect(r);
}

void TEnlargeImage::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_ERASEBKGND:
        m.Result = 1;
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Unlike the data-aware image it is built on, the pop-up never takes
        // the focus from a click.
        TCustomControl::WndProc(m);
        return;
    default:
        break;
    }
    TDBImage::WndProc(m);
}

// ---- Accessibility ---------------------------------------------------------------------

String TEnlargeImage::AccName() const {
    const String caption = FOwnerImage ? FOwnerImage->RecordCaption() : String();
    return caption.isEmpty() ? QStringLiteral("Enlarged picture")
                             : QStringLiteral("Enlarged picture of ") + caption;
}
