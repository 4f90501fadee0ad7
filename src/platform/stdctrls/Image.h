#pragma once
/// @file
/// A picture shown in a graphic control: at its own size, centred or
/// stretched, optionally sizing the control to the picture.

#include "Controls.h"

#include <memory>

class TImage : public TGraphicControl {
    Q_OBJECT
    /// Image shown by the control.
    Q_PROPERTY(TPicture* Picture READ Picture)
    /// Resizes the control to the picture's size.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "False")
    /// Centres the picture in the control when it is not stretched.
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_CLASSINFO("default:Center", "False")
    /// Scales the image to fill the control.
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_CLASSINFO("default:Stretch", "False")
    /// Draws the picture with its background colour left see-through.
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_CLASSINFO("default:Transparent", "False")
public:
    Q_INVOKABLE explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* value) { FPicture->Assign(value); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

    TAccRole AccRole() const override { return TAccRole::Graphic; }

    void Loaded() override;
    void WndProc(TMessage& message) override;

protected:
    void Paint() override;
    /// Where the picture is drawn in the client area.
    TRect DestRect() const;

private:
    void PictureChanged();
    void AdjustSize();

    std::unique_ptr<TPicture> FPicture;
    bool FAutoSize = false;
    bool FCenter = false;
    bool FStretch = false;
    bool FTransparent = false;
};
