#pragma once
/// @file
/// The data-aware image with pop-up enlargement. It shows the picture of a
/// field and opens an enlarged copy on click, double click, focus or when the
/// mouse rests on it. Hosted in a grid it is sized to its column's cell,
/// painted into every visible row, and resting the mouse on any row's cell
/// enlarges that row's picture.

#include "GridSrc.h"
#include "ImgEnlg.h"

class TPictora;

/// The image's grid-parent options: sized to the cell and painted into every
/// visible row, without a cell panel.
class TImgGridParent : public TGridParent {
    Q_OBJECT
    /// Field name of the grid column the control floats over.
    Q_PROPERTY(QString Field READ Field WRITE SetField)
    /// The data grid the control floats in.
    Q_PROPERTY(TCustomGrid* Grid READ Grid WRITE SetGrid)
    /// False keeps the control from being shown or painted in the grid. Default: true.
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")
public:
    explicit TImgGridParent(TPictora* image);
    /// Hosts the image without its border, and lets it follow the grid's messages.
    void Attach() override;
};

/// The data-aware image (a picture field) that shows an enlarged copy in a
/// pop-up window on click, double click, hover or focus (EnlargeOptions).
class TPictora : public TDBImage {
    Q_OBJECT
    /// When the enlarged copy of the picture opens, how big it is and where.
    Q_PROPERTY(TEnlargeOptions* EnlargeOptions READ EnlargeOptions)
    /// Floats the image over a data grid's column (GridParent.Grid, GridParent.Field), sized to its
    /// cell and painted into every row.
    Q_PROPERTY(TImgGridParent* GridParent READ GridParent)
public:
    Q_INVOKABLE explicit TPictora(TComponent* AOwner);
    ~TPictora() override;

    TEnlargeOptions* EnlargeOptions() const { return FEnlargeOptions.get(); }
    TImgGridParent* GridParent() const { return FGridParent.get(); }
    TEnlargeImage* EnlargeImage() const { return FEnlargeImage; }

    /// Hover state: armed, a rest of the mouse may open the pop-up; shown by
    /// fly-over, it closes when the mouse leaves.
    bool FlyOverArmed() const { return FFlyOverArmed; }
    void SetFlyOverArmed(bool value) { FFlyOverArmed = value; }
    bool ShownByFlyOver() const { return FShownByFlyOver; }
    /// Data row (grid row less the fixed rows) of the last hover enlargement.
    int LastFlyRow() const { return FLastFlyRow; }

    /// The enlargement; `p` is a screen position: the image's top-left corner,
    /// or the top-left corner of the grid cell being hovered.
    void CreateEnlargeImage();
    void Enlarge(const TPoint& p);
    void ShowEnlargeImage(const TPoint& p);
    void HideEnlarged();
    void DestroyEnlargeImage();

    /// The picture of the field in the dataset's active record, decoded once
    /// for as long as the record's bytes stay the same; nullptr without a
    /// picture (`error` then tells why, for a blob that is not one).
    std::shared_ptr<const TPicture> FieldPicture(String* error = nullptr);
    const TPictureCache& PictureCache() const { return FCache; }

    /// Whether screen point `p` is over `control` and not hidden by another window.
    bool IsPointOverControl(TControl* control, const TPoint& p) const;

    void Loaded() override;
    void WndProc(TMessage& message) override;

protected:
    void CreateWnd() override;
    void Paint() override;
    void Click() override;
    void DblClick() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TImgGridParent;
    TPoint ScreenPosition() const;
    bool GridIsSizingColumns() const;
    /// Enlarges for a click or a double click; a blob that is not a picture is
    /// reported to the user instead, once for this action.
    void EnlargeOnRequest();
    void LoadEnlargedPicture();
    std::shared_ptr<const TPicture> CopyPicture();
    void FlyOver();
    bool FlyOverGrid(bool& handled);
    void GridMessage(TGridSource* source, TMessage& message);
    void ForwardKeyToGrid(TMessage& message);

    std::unique_ptr<TImgGridParent> FGridParent;
    std::unique_ptr<TEnlargeOptions> FEnlargeOptions;
    QPointer<TEnlargeImage> FEnlargeImage;
    TPictureCache FCache;
    bool FFlyOverArmed = true;
    bool FShownByFlyOver = false;
    int FLastFlyRow = 0;
    TRect FHoverCell;
};

void RegisterImageClasses();
