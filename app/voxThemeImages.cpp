#include "app/voxThemeImages.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStandardPaths>

namespace {

// The theme scripts/deps.sh installs, asked when the desktop's own theme lacks a name.
constexpr const char *InstalledTheme = "Adwaita";

// A desktop without an icon theme of its own (a bare window manager names none, or only the
// "hicolor" base every theme builds on) takes the installed one; any desktop falls back on it for a
// name its own theme lacks. Themes are looked for in the "icons" folders of the XDG data folders
// too, which a platform without a desktop does not name.
void UseInstalledTheme()
{
  static const bool done = [] {
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                           QStringLiteral("icons"), QStandardPaths::LocateDirectory))
      if (!paths.contains(folder))
        paths << folder;
    QIcon::setThemeSearchPaths(paths);
    const QString installed = QString::fromLatin1(InstalledTheme);
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == u"hicolor")
      QIcon::setThemeName(installed);
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == u"hicolor")
      QIcon::setFallbackThemeName(installed);
    return true;
  }();
  (void)done;
}

QIcon DrawnIcon(TvoxDrawnImage ADrawn)
{
  QIcon icon;
  const QColor ink = QApplication::palette().color(QPalette::WindowText);
  for (const int size : {16, 24, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, size / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    ADrawn(painter, QRectF(0, 0, size, size));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

} // namespace

QIcon voxThemeImage(const char *AThemeName, TvoxDrawnImage ADrawn)
{
  UseInstalledTheme();
  if (AThemeName) {
    const QString name = QString::fromLatin1(AThemeName);
    if (QIcon::hasThemeIcon(name))
      return QIcon::fromTheme(name);
  }
  return ADrawn ? DrawnIcon(ADrawn) : QIcon();
}
