#pragma once
/// @file
/// The list box on a QListView. The control keeps its items and its selection
/// itself; the view shows them and reports the user's clicks back as the
/// classic mouse messages (in client coordinates, the view's viewport) and a
/// selection change.

#include "Controls.h"
#include "TextMatch.h"

#include <functional>
#include <vector>

class QListView;
class TCustomListBox;
class TListBoxModel;

/// The items of a list box. Changes reach the view at once, or in one step at
/// the end of a BeginUpdate/EndUpdate batch.
class TListBoxStrings : public TStrings {
    Q_OBJECT
public:
    explicit TListBoxStrings(TCustomListBox* listBox);
    ~TListBoxStrings() override;

    int Count() const override { return int(FStrings.size()); }
    String Get(int index) const override;
    void Put(int index, const String& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    /// Adds at the end, or at the sorted place while the list box is Sorted.
    int Add(const String& s) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;

    /// Counts every change of the items, so that users can keep what they
    /// derive from them (a search index) until the next change.
    unsigned Revision() const { return FRevision; }
    /// The texts in list order, for fast reading.
    const QStringList& Strings() const { return FStrings; }

protected:
    void SetUpdateState(bool updating) override;

private:
    friend class TListBoxModel;
    void Changed();

    TCustomListBox* FListBox;
    QStringList FStrings;
    std::vector<TObject*> FObjects;
    unsigned FRevision = 0;
    bool FResetPending = false;
};

class TCustomListBox : public TWinControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;

    TStrings* Items() const;
    TListBoxStrings* ListBoxStrings() const { return FItems.get(); }
    void SetItems(TStrings* value) { FItems->Assign(value); }
    int Count() const { return FItems->Count(); }
    void Clear() { FItems->Clear(); }

    /// The selected item; -1 for none. Out-of-range values select nothing.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    /// Scrolls item `index` into view without selecting it.
    void ScrollIntoView(int index);
    /// The first item shown at the top of the client area.
    int TopIndex() const;
    void SetTopIndex(int value);
    /// Height of one item in pixels: the stored value, or when that is 0 the
    /// font's text height plus two pixels.
    int ItemHeight() const;
    int StoredItemHeight() const { return FItemHeight; }
    void SetItemHeight(int value);
    /// The item under a client point: -1 outside the items when `existing`,
    /// else Count for points below the last item.
    int ItemAtPos(const TPoint& pos, bool existing) const;
    /// Where item `index` is (or would be) drawn, in client coordinates.
    TRect ItemRect(int index) const;
    /// Keeps the items in case-insensitive order; new items go to their place.
    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    /// The height is rounded down to whole items (plus the border).
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    /// The selection is drawn in the focused colours although the window does
    /// not have the keyboard focus (set by the default handling of WM_SETFOCUS).
    bool DrawsFocused() const { return FDrawsFocused; }
    /// The part of item `index`'s text drawn in bold (a search's match), or
    /// none: the function is asked for each item as it is drawn.
    using TItemEmphasis = std::function<TTextSpan(int index)>;
    const TItemEmphasis& ItemEmphasis() const { return FItemEmphasis; }
    void SetItemEmphasis(TItemEmphasis emphasis);

    /// The client area is the view's viewport.
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    void SetBounds(int left, int top, int width, int height) override;

    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    // Accessibility: a list whose rows are the items, the selected one current.
    TAccRole AccRole() const override { return TAccRole::List; }
    TAccStates AccState() const override;
    String AccValue() const override;
    int AccRowCount() const override { return Count(); }
    String AccCellText(int row, int col) const override;
    TAccStates AccCellState(int row, int col) const override;
    bool AccCurrentCell(int& row, int& col) const override;
    void AccSelectCell(int row, int col) override;
    bool AccCellBounds(int row, int col, int& x, int& y, int& width, int& height) const override;

    QListView* ListView() const;

protected:
    void CreateParams(TCreateParams& params) override;
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;

private:
    friend class TListBoxStrings;
    friend class TListBoxView;
    void ItemsInserted(int index);
    void ItemsRemoved(int index);
    void ItemsReset();
    void PushSelection();
    void ViewSelectionChanged();
    void ApplyFrame();
    int FrameWidth() const;

    std::unique_ptr<TListBoxStrings> FItems;
    std::unique_ptr<TListBoxModel> FModel;
    int FItemIndex = -1;
    int FItemHeight = 0;
    int FPendingTopIndex = -1;
    int FPendingScroll = -1;
    bool FSorted = false;
    bool FIntegralHeight = false;
    bool FMultiSelect = false;
    bool FDrawsFocused = false;
    bool FPushing = false;
    bool FSelectionDirty = false;
    TBorderStyle FBorderStyle = bsSingle;
    TItemEmphasis FItemEmphasis;
};

class TListBox : public TCustomListBox {
    Q_OBJECT
    /// The strings listed.
    Q_PROPERTY(TStrings* Items READ Items)
    /// Height in pixels of each item.
    Q_PROPERTY(int ItemHeight READ StoredItemHeight WRITE SetItemHeight)
    Q_CLASSINFO("default:ItemHeight", "0")
    /// Keeps the items in alphabetical order.
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_CLASSINFO("default:Sorted", "False")
    /// Shrinks the height so that only whole items are shown.
    Q_PROPERTY(bool IntegralHeight READ IntegralHeight WRITE SetIntegralHeight)
    Q_CLASSINFO("default:IntegralHeight", "False")
    /// Lets the user select more than one item at a time.
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_CLASSINFO("default:MultiSelect", "False")
    /// Draws a single-line border around the control (bsSingle) or none (bsNone).
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    /// Background colour of the control.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clWindow")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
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
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TListBox(TComponent* AOwner);
};

void RegisterListBoxClasses();
