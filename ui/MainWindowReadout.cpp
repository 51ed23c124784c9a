// The telemetry readout: on every sample of the playing recording the
// position, speed digits, G values, G graph and timeline follow it.
#include "ui/CKorvel_PCMgrDlg.h"

#include "common/RecordingLayout.h"
#include "platform/Skin.h"
#include "ui/MainWindowLayout.h"
#include "ui/SettingPopup.h"

#include <QPainter>
#include <cstring>

namespace kv {

namespace {

// Line colours of the X, Y and Z series in the graph, indexed by axis.
const QColor kAxisColours[3] = {QColor(255, 0, 110), QColor(135, 255, 0), QColor(0, 255, 255)};
// The G texts use a slightly different cyan from the Z series.
const QColor kTextColours[3] = {QColor(255, 0, 110), QColor(135, 255, 0), QColor(0, 225, 255)};
// Left x of each axis's G text, in X, Y, Z order.
const int kTextX[3] = {101, 206, 310};

} // namespace

// Does nothing while no recording is loaded. GPS and sensor records are read only for a new index,
// and the timeline position is recomputed on every call.
void CKorvel_PCMgrDlg::onTelemetrySample(uint32_t index) {
    PlaybackController& c = *controller_;
    if (!c.loaded()) {
        return;
    }
    if (c.lastSample() < 0 && mapViewer_) {
        // The first sample of a recording: its sample count is known now.
        mapViewer_->setRoute(c.currentPath(), assembleRoute(engine_->userData()));
    }
    // The player also reports every new second of play time, repeating the
    // sample it is on: the readout and the graph take each sample once, the
    // timeline follows every report.
    const bool newSample = int64_t(index) != c.lastSample();
    // Stored before anything is drawn, so a repeated report for the same index sees newSample
    // false.
    c.setLastSample(index);
    QPainter p(&backBuffer());
    p.setFont(readoutFont_);

    GpsRecord gps{};
    // A missing GPS record, or one without RMC fields, leaves the position, speed and map as they
    // were.
    if (newSample && engine_->userData().copyGpsRecord(index, gps)) {
        if (auto fields = rmcFieldText(gps.data(), gps.size())) {
            const int zone = settingPanel_->getRecord().timeZoneIndex;
            rmc_.decode(*fields, zone, speedUnit());
            const RmcValues& v = rmc_.values();
            setMotion(v.speed, v.course);
            // The position panel is redrawn only when update() reports a change. The map follows
            // only while it is shown and the status is A.
            if (c.shownPosition().update(v.latitude, v.longitude)) {
                drawPosition(p);
                update(QRect(QPoint(440, 47), QPoint(579, 85)));
                update(layout::kSpeedPanel);
                if (mapViewer_ && mapViewer_->isShown() == MapViewer::kShown && v.status == 'A') {
                    mapViewer_->setPosition(coordinateText(v.latitude), coordinateText(v.longitude),
                                            mapDateTimeText(v));
                    mapViewer_->refreshMap();
                    mapFix_ = true;
                }
            } else if (v.status == 'V' && mapFix_) {
                mapFix_ = false;
                c.shownPosition().reset();
            }
        }
    }

    SensorRecord sensor{};
    if (newSample && engine_->userData().copySensorRecord(index, sensor)) {
        const mp4::SensorReading g = mp4::decodeSensorRecord(sensor.data());
        // Samples that fail gSampleInRange are neither drawn nor placed in the history.
        if (gSampleInRange(g.x, g.y, g.z)) {
            drawGraph(p, g.x, g.y, g.z, g.event);
            update(layout::kGraph);
        }
    }
    c.setTimelinePos(
        timelinePosition(c.timelinePos(), engine_->playSeconds(), engine_->lengthSeconds()));
    update(layout::kTimelinePanel);
}

// The speed is drawn as three digit bitmaps offset from kFirstDigitBitmap. Latitude and longitude
// are shown only with status A, and the wait text replaces them otherwise.
void CKorvel_PCMgrDlg::drawPosition(QPainter& p) {
    const RmcValues& v = rmc_.values();
    restore(layout::kSpeedPanel);
    const std::array<int, 3> digits = speedDigits(v.speed);
    const int xs[3] = {472, 498, 525};
    for (int i = 0; i < 3; ++i) {
        p.drawImage(xs[i], 659, skin_[kFirstDigitBitmap + digits[size_t(i)]]);
    }
    restore(layout::kPositionText);
    if (v.status == 'A') {
        p.setPen(QColor(90, 250, 90));
        platform::drawTextAt(
            p, 451, 47,
            QString::fromStdString(positionLine(coordinateText(v.latitude), v.latitudeHemisphere)));
        platform::drawTextAt(p, 451, 65,
                             QString::fromStdString(
                                 positionLine(coordinateText(v.longitude), v.longitudeHemisphere)));
    } else {
        p.setPen(QColor(128, 128, 128));
        platform::drawTextAt(p, 475, 56, QStringLiteral("GPS Wait"));
    }
}

// Restores the graph area and redraws all of it: the three G texts, then one line per axis between
// consecutive history points. Event markers follow from the second point on, then the cursor line
// and the level bar. The new sample is placed before the drawing, and advance() runs last.
void CKorvel_PCMgrDlg::drawGraph(QPainter& p, float x, float y, float z, uint8_t event) {
    restore(layout::kGraph);
    const float values[3] = {x, y, z};
    const char axes[3] = {'X', 'Y', 'Z'};
    for (int a = 0; a < 3; ++a) {
        p.setPen(kTextColours[a]);
        platform::drawTextAt(p, kTextX[a], 725,
                             QString::fromStdString(gAxisText(axes[a], values[a])));
    }
    GHistory& history = controller_->gHistory();
    history.place(x, y, z, event);
    const int n = history.count();
    for (int i = 0; i < n; ++i) {
        for (int a = 0; a < 3; ++a) {
            p.setPen(QPen(kAxisColours[a], 1));
            const GPoint& from = history.point(GAxis(a), i);
            const GPoint& to = history.point(GAxis(a), i + 1);
            p.drawLine(from.x, from.y, to.x, to.y);
        }
        if (i >= 1) {
            // markerAt gives the skin index of the marker, if any. It is drawn 5 pixels left of
            // the point's x on the X series.
            if (auto marker = history.markerAt(i)) {
                platform::drawBlackTransparent(p, QPoint(history.point(kAxisX, i).x - 5, 601),
                                               skin_[*marker]);
            }
        }
    }
    p.setPen(QPen(QColor(38, 255, 58), 2));
    p.drawLine(history.cursorX(), 623, history.cursorX(), 719);
    const LevelBar bar = levelBar(history.event(n));
    p.setPen(QPen(QColor(bar.red, bar.green, bar.blue), 5, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(392, bar.from, 392, bar.to);
    history.advance();
}

} // namespace kv
