// Scroll arithmetic of the output pane, apart from any widget: which scroll
// bars show, their ranges and positions, and how many rows fit. The pane's
// size is the area minus the bars that are shown at that moment, so showing
// a bar takes its space at once.
#pragma once

struct ScrollBarModel {
    bool visible = true;
    int maximum = 100;
    int position = 0;

    void setMaximum(int value);
};

enum class TPaneKey { LineUp, LineDown, PageUp, PageDown, Home, End };

struct OutputPaneModel {
    static constexpr int BarSize = 16;

    int areaWidth = 0;   // the panel holding the paint box and both bars
    int areaHeight = 0;
    int lineHeight = 16;
    int textWdt = 0;
    int visibleLines = 0;
    ScrollBarModel vert;
    ScrollBarModel horz;

    int paneWidth() const { return areaWidth - (vert.visible ? BarSize : 0); }
    int paneHeight() const { return areaHeight - (horz.visible ? BarSize : 0); }

    // After the entries changed: `widest` is the widest visible entry in pixels.
    void refresh(int entryCount, int widest, bool scrollToEnd);
    // After the window or the area changed size; returns whether to repaint.
    bool resize(int entryCount, bool windowVisible);
    // One wheel event over the pane: returns whether it was handled.
    bool wheel(int delta);
    // One scrolling key: rows, pages of visibleLines rows, or the ends.
    // Returns whether the pane scrolls at all (its vertical bar is shown).
    bool key(TPaneKey which);
    // Rows a repaint draws.
    int rowsToDraw(int entryCount) const;
};

// Pixels from one row to the next for a font `fontHeight` pixels high.
int LineHeightForFont(int fontHeight);
