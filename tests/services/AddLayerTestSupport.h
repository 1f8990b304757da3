#pragma once

#include "ViewerHelperTestSupport.h"

#include "platform/eventlog/EventLogSink.h"
#include "services/voxCoordinateSystemUtils.h"
#include "tests/app/RecordingEventLogSink.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace viewer_helper_test {

inline QString AddingFixture(const QString &name)
{
  return QStringLiteral(CARTEVA_TEST_FIXTURES "/services/adding/") + name;
}

// "lay" and a compact GUID: 32 upper-case hexadecimal digits.
inline bool IsGeneratedLayerName(const QString &name)
{
  static const QRegularExpression pattern(QStringLiteral("^lay[0-9A-F]{32}$"));
  return pattern.match(name).hasMatch();
}

// The adding operations on a viewer with a folder of its own for copies and project files, the
// event log recorded, and the coordinate-system chooser answered by the test (by default it
// fails the test: a chooser that was not expected).
class AddLayerFixture : public ViewerHelperFixture
{
protected:
  void SetUp() override
  {
    ViewerHelperFixture::SetUp();
    ASSERT_TRUE(Folder.isValid());
    ShownChooser = voxCoordinateSystemChooser();
    voxCoordinateSystemChooser() = [this](TGIS_CSCoordinateSystem *cs, const QString &suffix,
                                          TGIS_CSCoordinateSystem *&chosen) {
      ChooserSuffixes << suffix;
      ChooserPresets.push_back(cs);
      if (!Chooser) {
        ADD_FAILURE() << "the coordinate-system chooser was not expected";
        return int(mrCancel);
      }
      return Chooser(cs, chosen);
    };
    EventLog().Entries.clear();
  }
  void TearDown() override
  {
    for (const auto &watch : DialogWatches)
      if (watch->isActive())
        ADD_FAILURE() << "a dialog the test waited for did not show";
    DialogWatches.clear();
    voxCoordinateSystemChooser() = ShownChooser;
    ViewerHelperFixture::TearDown();
  }

  // Runs the step inside the next visible modal dialog of type T, as the reader would act in it
  // (polled every 10 ms, so that steps for several dialogs can wait at once). A dialog that does not
  // show by the end of the test fails it; a step that leaves its dialog open has it rejected.
  template <typename T> void WhenDialog(std::function<void(T &)> step)
  {
    auto watch = std::make_unique<QTimer>();
    QTimer *timer = watch.get();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
      auto *dialog = dynamic_cast<T *>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible())
        return;
      timer->stop();
      step(*dialog);
      if (auto *open = qobject_cast<QDialog *>(QApplication::activeModalWidget()); open == dialog && open->isVisible())
        open->reject();
    });
    timer->start();
    DialogWatches.push_back(std::move(watch));
  }

  static RecordingEventLogSink &EventLog()
  {
    return *std::dynamic_pointer_cast<RecordingEventLogSink>(CurrentEventLogSink());
  }
  QStringList LogTexts() const
  {
    QStringList texts;
    for (const TEventLogEntry &entry : EventLog().Entries)
      texts << entry.Message;
    return texts;
  }
  std::vector<TMsgDlgType> BoxTypes() const
  {
    std::vector<TMsgDlgType> types;
    for (const auto &record : Boxes.Records())
      types.push_back(record.DlgType);
    return types;
  }

  // AddAndProcessLayer as the project window calls it (prefix "lay", generated names), on a path
  // or a source layer.
  int Add(const QString &path, bool warningOnly = true, TGIS_LayerAbstract *source = nullptr)
  {
    return TGIS_ViewerHelper::AddAndProcessLayer(*Viewer, nullptr, source, path, Counter, warningOnly, &Added, false,
                                                 QStringLiteral("lay"), true);
  }

  // A copy of a sample shapefile's files in the folder, its .prj left out when asked.
  QString CopySample(const QString &name, bool withPrj)
  {
    for (const char *ext : {".shp", ".shx", ".dbf", ".cpg", ".prj"}) {
      if (!withPrj && QLatin1String(ext) == QLatin1String(".prj"))
        continue;
      const QString from = NaturalEarthFolder() + name + QLatin1String(ext);
      const QString to = Folder.filePath(name + QLatin1String(ext));
      if (!QFile::exists(to)) {
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
      }
    }
    return Folder.filePath(name + QStringLiteral(".shp"));
  }

  // Writes a file into the folder; its path.
  QString WriteFile(const QString &name, const QByteArray &bytes)
  {
    const QString path = Folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
  }
  // A project file of the layers (absolute paths) in the folder.
  QString WriteProject(const QString &name, const std::vector<ProjectLayerSection> &layers)
  {
    return WriteFile(name, ProjectText({}, layers).toUtf8());
  }

  QTemporaryDir Folder;
  int Counter = 0;
  TGIS_ViewerHelper::TvoxAddedLayers Added;
  // Answers the chooser: the preset system in, the modal result out (1 with the chosen system).
  std::function<int(TGIS_CSCoordinateSystem *, TGIS_CSCoordinateSystem *&)> Chooser;
  QStringList ChooserSuffixes;
  std::vector<TGIS_CSCoordinateSystem *> ChooserPresets;
  // The program's own chooser, which shows the dialog.
  TvoxCoordinateSystemChooser ShownChooser;
  std::vector<std::unique_ptr<QTimer>> DialogWatches;
};

} // namespace viewer_helper_test
