// Fixed places of the main window's areas (client coordinates).
#pragma once

#include <QRect>

namespace kv::layout {

inline const QRect kFrontVideo(26, 95, 474, 355);
inline const QRect kRearVideo(520, 95, 474, 355);
inline const QRect kTitleLine(25, 52, 415, 36);
inline const QRect kHoverLabel(580, 52, 158, 36);
inline const QRect kTimelinePanel(QPoint(26, 466), QPoint(427, 518));
inline const QRect kSpeedPanel(QPoint(440, 494), QPoint(582, 731));
inline const QRect kPositionText(440, 47, 131, 39);
inline const QRect kGraph(QPoint(95, 597), QPoint(407, 749));
inline const QRect kPlaylistArea(QPoint(604, 551), QPoint(1000, 752));
inline const QRect kPlaylistPaint(605, 524, 383, 234);
inline const QRect kSpeedSlider(QPoint(628, 480), QPoint(770, 509));
inline const QRect kVolumeSlider(QPoint(767, 470), QPoint(1039, 509));

} // namespace kv::layout
