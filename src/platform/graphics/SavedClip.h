#pragma once
/// @file
/// A device context's clip region kept for the length of a block and selected
/// back however the block ends, as the classic SaveDC/RestoreDC pair did for
/// the clip.

#include "Gdi.h"

class TSavedClip {
public:
    explicit TSavedClip(HDC dc) : FDC(dc), FSaved(CreateRectRgn(0, 0, 0, 0)) {
        FHadClip = GetClipRgn(dc, FSaved) == 1;
    }
    ~TSavedClip() {
        SelectClipRgn(FDC, FHadClip ? FSaved : nullptr);
        DeleteObject(FSaved);
    }
    TSavedClip(const TSavedClip&) = delete;
    TSavedClip& operator=(const TSavedClip&) = delete;

private:
    HDC FDC;
    HRGN FSaved;
    bool FHadClip = false;
};
