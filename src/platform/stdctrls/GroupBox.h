#pragma once
/// @file
/// The group box on QGroupBox: a titled frame that holds other controls.

#include "Controls.h"

class QGroupBox;

class TCustomGroupBox : public TWinControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomGroupBox(TComponent* AOwner);

    QGroupBox* GroupBox() const;
    /// Inside the frame and below the title.
    TRect ClientRect() const override;

    TAccRole AccRole() const override { return TAccRole::Grouping; }

protected:
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void TextChanged() override;
    String AccCaption() const override { return Caption(); }
};

class TGroupBox : public TCustomGroupBox {
    Q_OBJECT
    /// Title shown in the frame's top edge.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    /// Background colour of the control.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clBtnFace")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "True")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Draws the control with a sunken 3D look instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Takes the parent control's Ctl3D setting.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
public:
    Q_INVOKABLE explicit TGroupBox(TComponent* AOwner);
};
