/*
 * Builds the fonts for Chinese text from lists of family names, leaving it to Qt to pick what is
 * installed. The two proportional fonts share one list and differ only in the unit of their size;
 * the fixed-pitch font has a list of its own.
 */
#include "app/fonts.h"

namespace qv::app {

QStringList chineseFontFamilies() {
    return {
        QStringLiteral("Microsoft YaHei"),  // Windows Vista on
        QStringLiteral("Microsoft YaHei UI"),
        QStringLiteral("WenQuanYi Micro Hei"),  // Debian: fonts-wqy-microhei
        QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Source Han Sans SC"),
        QStringLiteral("PingFang SC"),
        QStringLiteral("SimHei"),
        QStringLiteral("SimSun"),  // every Chinese Windows
        QStringLiteral("NSimSun"),
        QStringLiteral("WenQuanYi Zen Hei"),
        QStringLiteral("AR PL UMing CN"),
    };
}

namespace {
// Sets no size, as the callers do that in points or pixels. The style hint guides Qt when none of
// the families is installed.
QFont chineseFamilies(bool bold) {
    QFont font;
    font.setFamilies(chineseFontFamilies());
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
}  // namespace

QFont chineseFont(qreal pointSize, bool bold) {
    QFont font = chineseFamilies(bold);
    font.setPointSizeF(pointSize);
    return font;
}

QFont chinesePixelFont(int pixelSize, bool bold) {
    QFont font = chineseFamilies(bold);
    // A pixel size does not grow with the screen's DPI, unlike a point size.
    font.setPixelSize(pixelSize);
    return font;
}

QFont fixedPitchChineseFont(qreal pointSize) {
    QFont font;
    font.setFamilies({
        QStringLiteral("Noto Sans Mono CJK SC"),     // Debian: fonts-noto-cjk, Latin exactly half
        QStringLiteral("WenQuanYi Micro Hei Mono"),  // Debian: fonts-wqy-microhei
        QStringLiteral("SimSun"),                    // Windows: Latin half, Chinese full width
        QStringLiteral("NSimSun"),
    });
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

}  // namespace qv::app
