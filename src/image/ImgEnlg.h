#pragma once
/// @file
/// The enlargement of the data-aware image: the options that say when, how
/// big and where to enlarge, the pop-up window that shows the enlarged
/// picture, the read-only stream over a picture blob as the database holds
/// it, and the decoded pictures kept per record.

#include "DBCtrls.h"
#include "Streams.h"

#include <QPointer>
#include <list>
#include <memory>

namespace ImgEnlg {
Q_NAMESPACE
enum TEnlargeAlignHorizontally { daLeft, daRight };
Q_ENUM_NS(TEnlargeAlignHorizontally)
enum TEnlargeAlignVertically { daTop, daBottom };
Q_ENUM_NS(TEnlargeAlignVertically)
enum TEnlargeMethod { emOriginalSize, emPercentage, emFixed };
Q_ENUM_NS(TEnlargeMethod)
enum TEnlargeWhen { ewClick, ewDblClick, ewFlyOver, ewFocus };
Q_ENUM_NS(TEnlargeWhen)
} // namespace ImgEnlg
using namespace ImgEnlg;
using TEnlargeWhens = TSet<TEnlargeWhen>;

class TPictora;

/// The image's hover timer: identifier 1, every 100 ms.
constexpr UINT kFlyOverTimer = 1;
constexpr UINT kFlyOverInterval = 100;

// ---- TEnlargeOptions --------------------------------------------------------------

/// The image's enlargement options (EnlargeOptions): when the enlarged copy
/// opens (EnlargeWhen), its size, position and look.
class TEnlargeOptions : public TPersistent {
    Q_OBJECT
    /// Preferred horizontal placement of the enlarged copy: its left edge on the image's left edge
    /// (daLeft), or right edge on right edge (daRight). Default: daLeft.
    Q_PROPERTY(ImgEnlg::TEnlargeAlignHorizontally AlignHorizontally READ AlignHorizontally WRITE
                   SetAlignHorizontally)
    Q_CLASSINFO("default:AlignHorizontally", "daLeft")
    /// Preferred vertical placement of the enlarged copy: below the image (daBottom) or above it
    /// (daTop). Default: daBottom.
    Q_PROPERTY(ImgEnlg::TEnlargeAlignVertically AlignVertically READ AlignVertically WRITE
                   SetAlignVertically)
    Q_CLASSINFO("default:AlignVertically", "daBottom")
    /// Size of the enlarged copy: the picture's own size, EnlargePercentage of it, or FixedWidth by
    /// FixedHeight. Default: emOriginalSize.
    Q_PROPERTY(ImgEnlg::TEnlargeMethod EnlargeMethod READ EnlargeMethod WRITE SetEnlargeMethod)
    Q_CLASSINFO("default:EnlargeMethod", "emOriginalSize")
    /// Scale of the enlarged copy in percent for emPercentage; setting a positive value selects
    /// emPercentage. Default: 100.
    Q_PROPERTY(int EnlargePercentage READ EnlargePercentage WRITE SetEnlargePercentage)
    Q_CLASSINFO("default:EnlargePercentage", "100")
    /// What opens the enlarged copy: a click, a double click, the pointer resting on the image
    /// (ewFlyOver) or the focus. Default: [ewDblClick].
    Q_PROPERTY(TEnlargeWhens EnlargeWhen READ EnlargeWhen WRITE SetEnlargeWhen)
    Q_CLASSINFO("default:EnlargeWhen", "[ewDblClick]")
    /// Height of the enlarged copy for emFixed; setting a value of 0 or more selects emFixed.
    /// Default: 0.
    Q_PROPERTY(int FixedHeight READ FixedHeight WRITE SetFixedHeight)
    Q_CLASSINFO("default:FixedHeight", "0")
    /// Width of the enlarged copy for emFixed; setting a value of 0 or more selects emFixed.
    /// Default: 0.
    Q_PROPERTY(int FixedWidth READ FixedWidth WRITE SetFixedWidth)
    Q_CLASSINFO("default:FixedWidth", "0")
public:
    explicit TEnlargeOptions(TPictora* image);

    TEnlargeAlignHorizontally AlignHorizontally() const { return FAlignHorizontally; }
    void SetAlignHorizontally(TEnlargeAlignHorizontally value) { FAlignHorizontally = value; }
    TEnlargeAlignVertically AlignVertically() const { return FAlignVertically; }
    void SetAlignVertically(TEnlargeAlignVertically value) { FAlignVertically = value; }
    TEnlargeMethod EnlargeMethod() const { return FEnlargeMethod; }
    void SetEnlargeMethod(TEnlargeMethod value) { FEnlargeMethod = value; }
    int EnlargePercentage() const { return FEnlargePercentage; }
    /// Values <= 0 are ignored; any other switches to emPercentage unless the
    /// image is being read from its form resource.
    void SetEnlargePercentage(int value);
    TEnlargeWhens EnlargeWhen() const { return FEnlargeWhen; }
    /// Starts or stops the image's hover timer as ewFlyOver comes or goes.
    void SetEnlargeWhen(TEnlargeWhens value);
    int FixedHeight() const { return FFixedHeight; }
    /// Negative values are ignored; any other switches to emFixed unless the
    /// image is being read from its form resource.
    void SetFixedHeight(int value);
    int FixedWidth() const { return FFixedWidth; }
    void SetFixedWidth(int value);

    TPictora* Image() const { return FImage; }

    /// The size of the pop-up for the picture it shows; nothing changes when
    /// the image has no pop-up.
    virtual void GetEnlargedSize(int& width, int& height) const;
    /// The same for a picture of the given size.
    void EnlargedSizeOf(int pictureWidth, int pictureHeight, int& width, int& height) const;

    void Assign(TPersistent* source) override;

private:
    bool Reading() const;
    bool Running() const;

    TPictora* FImage;
    TEnlargeAlignHorizontally FAlignHorizontally = daLeft;
    TEnlargeAlignVertically FAlignVertically = daBottom;
    TEnlargeMethod FEnlargeMethod = emOriginalSize;
    int FEnlargePercentage = 100;
    TEnlargeWhens FEnlargeWhen{ewDblClick};
    int FFixedHeight = 0;
    int FFixedWidth = 0;
};

// ---- Decoded pictures --------------------------------------------------------------

/// Decoded pictures by the bytes they were read from, so that repainting rows
/// whose records have not changed decodes nothing. A blob that is not a
/// picture is remembered too, with the reason, and gives no picture.
///
/// The cache holds at most `capacity` pictures and, beyond the most recently
/// used one, at most `byteBudget` bytes of decoded pixels and stored blobs,
/// so that a grid of large pictures scrolls in bounded memory.
class TPictureCache {
public:
    static constexpr int64_t kDefaultByteBudget = int64_t(32) << 20;

    explicit TPictureCache(int capacity = 48, int64_t byteBudget = kDefaultByteBudget)
        : FCapacity(capacity), FByteBudget(byteBudget) {}

    /// The picture of `bytes`; nullptr for no bytes or an unreadable picture
    /// (then `error`, when given, receives the reason).
    std::shared_ptr<const TPicture> Get(const QByteArray& bytes, String* error = nullptr);
    /// Pictures decoded since the cache was made.
    int DecodeCount() const { return FDecodeCount; }
    // Pictures held, and the bytes they take.
    int Count() const { return int(FEntries.size()); }
    int64_t Bytes() const { return FBytes; }
    void Clear() {
        FEntries.clear();
        FBytes = 0;
    }

private:
    struct Entry {
        QByteArray Bytes;
        std::shared_ptr<const TPicture> Picture;
        String Error;
        int64_t Cost = 0;
    };
    std::list<Entry> FEntries; // most recently used first
    int FCapacity;
    int64_t FByteBudget;
    int64_t FBytes = 0;
    int FDecodeCount = 0;
};

// ---- TReadOnlyBlobStream ----------------------------------------------------------

/// The picture (or any blob) of a field's current record as the database holds
/// it, never the dataset's edit buffer. A record that cannot be fetched (a new
/// record not yet posted, one deleted meanwhile) gives a closed, empty stream;
/// other database errors are raised.
class TReadOnlyBlobStream : public TStream {
public:
    explicit TReadOnlyBlobStream(TBlobField* field);
    bool Opened() const { return FOpened; }

protected:
    int64_t ReadAt(int64_t position, char* buffer, int64_t count) override;
    int64_t GetSize() const override { return FOpened ? FBlob.size() : 0; }

private:
    TBlobField* FField;
    TDataSet* FDataSet;
    QByteArray FBlob;
    bool FOpened = false;
};

/// Reads a picture blob from `stream` without its graphic header, as
/// WithoutGraphicHeader reads it.
QByteArray ReadGraphicBlob(TStream& stream);

// ---- TEnlargeImage ----------------------------------------------------------------

/// The pop-up that shows the enlarged picture: a window on the desktop above
/// the others that never takes the focus. A click on it closes it.
class TEnlargeImage : public TDBImage {
    Q_OBJECT
public:
    explicit TEnlargeImage(TPictora* owner);

    TPictora* OwnerImage() const { return FOwnerImage; }
    /// The picture shown, scaled to the whole window.
    const TPicture* ShownPicture() const { return FShown.get(); }
    void SetShownPicture(std::shared_ptr<const TPicture> picture);

    /// Read as the enlargement of its image's record.
    String AccName() const override;

    void WndProc(TMessage& message) override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Click() override;
    void Paint() override;

private:
    TPictora* FOwnerImage;
    std::shared_ptr<const TPicture> FShown;
};
