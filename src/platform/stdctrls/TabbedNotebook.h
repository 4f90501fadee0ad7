#pragma once
/// @file
/// The tabbed notebook: pages (TTabPage children) chosen by tabs drawn in rows
/// of TabsPerRow; the row of the active tab sits next to the page, as with
/// the classic multi-row tabs. Pages are known by their captions.
///
/// A form resource declares the pages as the notebook's nested objects:
///
///   object TabbedNotebook_Main: TTabbedNotebook
///     TabsPerRow = 4
///     object TTabPage
///       Caption = 'General'
///       object Label1: TLabel ... end
///     end
///     object TTabPage
///       Caption = 'Grid Support'
///       Visible = False
///     end
///   end
///
/// PageIndex is applied once every page has been read.

#include "Controls.h"

#include <memory>

class TTabbedNotebook;

class TTabPage : public TWinControl {
    Q_OBJECT
    /// Text on the page's tab.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    Q_INVOKABLE explicit TTabPage(TComponent* AOwner);
    ~TTabPage() override;

    TTabbedNotebook* Notebook() const;
    void SetParent(TWinControl* value) override;
    /// A page is read under its tab's caption.
    TAccRole AccRole() const override { return TAccRole::Client; }

protected:
    String AccCaption() const override { return StripHotkey(Caption()); }

public:
protected:
    void TextChanged() override;
};

/// The page captions of a notebook: changing the list adds, renames and
/// removes pages.
class TTabPageAccess : public TStrings {
    Q_OBJECT
public:
    explicit TTabPageAccess(TTabbedNotebook* notebook) : FNotebook(notebook) {}
    int Count() const override;
    String Get(int index) const override;
    void Put(int index, const String& s) override;
    TObject* GetObject(int index) const override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;

private:
    TTabbedNotebook* FNotebook;
};

/// Before a page change: the new page's index; clearing AllowChange keeps
/// the current page.
using TPageChangeEvent = TEvent<TObject*, int, bool&>;

class TTabbedNotebook : public TCustomControl {
    Q_OBJECT
    /// Index of the page currently shown.
    Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
    Q_CLASSINFO("default:PageIndex", "0")
    /// Name of the page currently shown.
    Q_PROPERTY(QString ActivePage READ ActivePage WRITE SetActivePage STORED false)
    /// Names of the pages, one per tab.
    Q_PROPERTY(TStrings* Pages READ Pages STORED false)
    /// Number of tabs in each row before a new row starts.
    Q_PROPERTY(int TabsPerRow READ TabsPerRow WRITE SetTabsPerRow)
    Q_CLASSINFO("default:TabsPerRow", "3")
    /// Font of the tab captions.
    Q_PROPERTY(TFont* TabFont READ TabFont)
    /// Background colour of the pages.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clBtnFace")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Font of the controls on the pages.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TTabbedNotebook(TComponent* AOwner);
    ~TTabbedNotebook() override;

    int PageCount() const { return int(FPages.size()); }
    TTabPage* Page(int index) const { return FPages.at(size_t(index)); }
    int PageIndex() const { return FPageIndex; }
    /// EListError for an index out of range (outside form reading).
    void SetPageIndex(int value);
    String ActivePage() const;
    /// The page with this caption (any case); EInvalidOperation when none has it.
    void SetActivePage(const String& value);
    TStrings* Pages() const { return FAccess.get(); }
    int TabsPerRow() const { return FTabsPerRow; }
    void SetTabsPerRow(int value);
    TFont* TabFont() const { return FTabFont.get(); }
    void SetTabFont(TFont* value) { FTabFont->Assign(value); }
    /// Index of the page whose tab is at (x, y), or -1.
    int TabAtPos(int x, int y) const;
    TRect TabRect(int index) const;
    int RowCount() const;

    /// The area of the pages, inside the frame below the tabs.
    TRect ClientRect() const override;
    void SetBounds(int left, int top, int width, int height) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;
    void WndProc(TMessage& message) override;
    void Loaded() override;

    TPageChangeEvent OnChange;

    // Accessibility: a tab list whose rows are the tabs, the shown page's current.
    TAccRole AccRole() const override { return TAccRole::PageTabList; }
    int AccRowCount() const override { return PageCount(); }
    String AccCellText(int row, int col) const override;
    TAccStates AccCellState(int row, int col) const override;
    bool AccCurrentCell(int& row, int& col) const override;
    void AccSelectCell(int row, int col) override;
    bool AccCellBounds(int row, int col, int& x, int& y, int& width, int& height) const override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    /// Asks OnChange, then shows the page and fires OnClick.
    bool ChangePage(int index);

private:
    friend class TTabPage;
    friend class TTabPageAccess;
    void PageInserted(TTabPage* page);
    void PageRemoved(TTabPage* page);
    void ShowActivePage();
    void LayoutPages();
    int TabHeight() const;

    std::vector<TTabPage*> FPages;
    std::unique_ptr<TTabPageAccess> FAccess;
    std::unique_ptr<TFont> FTabFont;
    int FPageIndex = 0;
    int FTabsPerRow = 3;
    String FPendingActivePage; // named by a form resource before its pages
    bool FDestroying = false;
};
