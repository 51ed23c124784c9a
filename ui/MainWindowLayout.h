// Fixed places of the main window's areas (client coordinates).
#pragma once

#include "playback/PlaylistModel.h"
#include "playback/VideoAreas.h"

#include <QRect>

namespace kv::layout {

inline QRect rectOf(const VideoArea& area) {
    return QRect(area.x, area.y, area.width, area.height);
}

inline const QRect kFrontVideo = rectOf(kFrontVideoArea);
inline const QRect kRearVideo = rectOf(kRearVideoArea);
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

// The playlist's rows, its scroll arrows and its scroll track, whose inner
// height is the playlist model's track.
inline const QRect kPlaylistRows(QPoint(604, PlaylistModel::kFirstRowY), QPoint(970, 752));
inline const QRect kArrowUp(QPoint(971, 578), QPoint(985, 590));
inline const QRect kArrowDown(QPoint(971, 739), QPoint(985, 751));
inline const QRect kScrollTrack(QPoint(974, PlaylistModel::kTrackTop),
                                QPoint(982, PlaylistModel::kTrackBottom - 1));
// The tracks of the timeline and the two sliders.
inline const QRect kTimelineTrack(QPoint(35, 486), QPoint(414, 492));
inline const QRect kSpeedTrack(QPoint(629, 487), QPoint(757, 492));
inline const QRect kVolumeTrack(QPoint(818, 487), QPoint(984, 492));
// Where the wheel moves the playlist, the play time, the speed and the volume.
inline const QRect kPlaylistWheelArea(QPoint(604, 551), QPoint(985, 752));
inline const QRect kTimelineWheelArea(QPoint(35, 466), QPoint(414, 512));
inline const QRect kSpeedWheelArea(QPoint(629, 467), QPoint(757, 512));
inline const QRect kVolumeWheelArea(QPoint(818, 467), QPoint(984, 512));

} // namespace kv::layout
