// Fusion's light colours, for the window and its message boxes.
#include "lightpalette.h"

namespace dimvaro {

QPalette lightPalette()
{
    // Fusion's light colours, spelt out: Qt gives a style's standard palette
    // in the desktop's dark colours when the platform theme (GTK's, say)
    // asks for a dark appearance.
    const QColor window(239, 239, 239);
    const QColor dark = window.darker(150);
    const QColor mid = window.darker(130);
    const QColor shadow = dark.darker(135);
    const QColor disabledText(190, 190, 190);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);

    QPalette light(Qt::black, window, window.lighter(150), dark, mid, Qt::black, Qt::white);
    light.setColor(QPalette::Midlight, mid.lighter(110));
    light.setColor(QPalette::Button, window);
    light.setColor(QPalette::Shadow, shadow);
    light.setColor(QPalette::HighlightedText, Qt::white);
    light.setColor(QPalette::Highlight, QColor(48, 140, 198));
    light.setColor(QPalette::PlaceholderText, placeholder);
    light.setColor(QPalette::AlternateBase, window.lighter(103));
    light.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    light.setColor(QPalette::ToolTipText, Qt::black);
    light.setColor(QPalette::Link, QColor(0, 0, 255));
    light.setColor(QPalette::LinkVisited, QColor(255, 0, 255));
    light.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    light.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    light.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    light.setColor(QPalette::Disabled, QPalette::Base, window);
    light.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    light.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    light.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    return light;
}

} // namespace dimvaro
