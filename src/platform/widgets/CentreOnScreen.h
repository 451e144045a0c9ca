#pragma once

#include <QScreen>
#include <QWidget>

// Moves the window to the middle of the available area of its screen.
inline void CentreOnScreen(QWidget &window)
{
    if (QScreen *screen = window.screen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}
