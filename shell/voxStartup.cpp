#include "shell/voxStartup.h"

#include "app/voxAppHelper.h"
#include "app/voxBasicFunctions.h"
#include "app/voxApplication.h"
#include "app/voxApplicationWindow.h"
#include "app/voxCipher.h"
#include "app/voxFailureBoxText.h"
#include "app/voxFileVersionInfo.h"
#include "app/voxMainDataModul.h"
#include "app/voxResourceReaders.h"
#include "app/voxScenarioLocator.h"
#include "gis/cs/GisCsProjectedList.h"
#include "gis/render/GisGdipObjects.h"
#include "gis/render/GisSymbols.h"
#include "gis/viewer/GisLayerRegistry.h"
#include "platform/resources/ResourceStream.h"
#include "platform/rtl/CmdLine.h"
#include "platform/rtl/SysUtils.h"
#include "project/voxOrvandelCartevaCommonUnit.h"
#include "project/voxStartupValues.h"
#include "shell/voxMainForm.h"
#include "shell/voxSplashLink.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <thread>

const char *const NeedsADisplayText = "carteva needs a display\n";

const char *const CommandLineSwitchesHelpText =
    "Command line switches:\r\n\r\n  /H, /Help - this window,\r\n  /NAS, /NoAboutForm - no about form on startup,\r\n"
    "  /DM, /DebugMode - debug mode: project documents are also written to debug files.\r\n";

namespace {

// The instance group of a build whose ProductGUID resource is empty or missing.
const QString BuiltInProductGUID = QStringLiteral("{5D0C6E1B-8F2A-4C39-A7E4-93B1F0D2C6A8}");
const QString ExceptionBoxText =
    QStringLiteral("Can't open project, because an exception occurred. Please see the event log!");
const QString ExceptionLogText = QStringLiteral("Can't open project, because an exception occurred: ");

template <size_t N>
bool AnySwitch(const QStringList &arguments, const std::array<QLatin1String, N> &names)
{
  return std::any_of(names.begin(), names.end(),
                     [&](QLatin1String name) { return FindCmdLineSwitch(arguments, name); });
}

// The instance group's GUID: the resource's text, else the built-in one. A program built
// without the resource runs with the built-in GUID and logs why.
QString ProductGUID()
{
  QString text;
  try {
    LoadResourceToString(QStringLiteral("ProductGUID"), RT_RCDATA, text);
  } catch (const EResNotFound &error) {
    voxAppHelper().LogWarningMessage(QStringLiteral("Resource ProductGUID not found, the built-in GUID is used: ") +
                                     error.Message());
    text.clear();
  }
  text = text.trimmed();
  return text.isEmpty() ? BuiltInProductGUID : text;
}

// The deciphered value of an enciphered resource; empty for an empty resource.
QString DecipheredResource(const QString &name)
{
  QString text;
  LoadResourceToString(name, RT_RCDATA, text);
  text = text.trimmed();
  return text.isEmpty() ? QString() : DecryptStringAES(voxAppHelper().AESEncryptionMask(), text);
}

// One line for whoever started the program from a terminal, besides the log.
void LogAndTellError(TvoxAppHelper &helper, const QString &text)
{
  helper.LogErrorMessage(text);
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

// Joins the program's instance group; false when the start must end. A running instance that does
// not answer in time (stopped, or busy for seconds) is logged only: a box from every start made
// meanwhile would pile up. Anything else in the group's way (a file that is no socket, a lock
// file that cannot be opened) is shown too, naming the file, as the reader must mend it.
bool JoinInstanceGroup(TvoxAppHelper &helper)
{
  try {
    helper.StartInstancesHandler(ProductGUID(), helper.FileVersionInfo()->InternalName());
    return true;
  } catch (const EvoxAppInstanceBusy &error) {
    LogAndTellError(helper, error.Message());
  } catch (const Exception &error) {
    helper.ShowAndLogErrorMessage(voxFailureBoxText(error.Message(), QString()), error.Message());
  }
  return false;
}

// A later start asks the running instance to come forward and ends: with 0 when it was asked,
// else with 1 and the reason in the log.
int HandOverToRunningInstance(TvoxAppHelper &helper)
{
  if (helper.SwitchToPreviousInstance())
    return 0;
  const TvoxAppInstances *instances = helper.Instances();
  LogAndTellError(helper, QStringLiteral("Can't hand over to the running instance: %1 (%2)")
                              .arg(TvoxAppInstances::ServerName(helper.InstanceGuid()),
                                   instances ? instances->ActivationError() : QString()));
  return 1;
}

// The steps between the helper and the message loop; returns at the first that ends the program.
int RunProgram()
{
  TvoxAppHelper &helper = voxAppHelper();
  helper.SetAESEncryptionMask(helper.ConfiguredAESEncryptionMask());
  helper.SetEnabledInstanceCount(1);

  if (!JoinInstanceGroup(helper))
    return 1;
  if (helper.InstanceCount() > helper.EnabledInstanceCount()) {
    // The switch list answers where it was asked for, whether or not an instance runs.
    if (HelpAsked(QCoreApplication::arguments()))
      helper.ShowInformationMessage(QString::fromLatin1(CommandLineSwitchesHelpText));
    return HandOverToRunningInstance(helper);
  }

  if (!QFileInfo::exists(SQLiteDriverPath())) {
    const QString text = QStringLiteral("Database driver not found: ") + SQLiteDriverPath();
    helper.ShowAndLogErrorMessage(voxFailureBoxText(text, SQLiteDriverPath()), text);
    return 1;
  }
  if (!SQLiteDriverHandle()) {
    const QString text = QStringLiteral("Can't load database driver: ") + SQLiteDriverPath();
    helper.ShowAndLogErrorMessage(voxFailureBoxText(text, SQLiteDriverPath()), SQLiteDriverLoadError().isEmpty()
                                            ? text
                                            : text + QStringLiteral(" - ") + SQLiteDriverLoadError());
    return 1;
  }

  helper.LogInformationMessage(helper.OriginalProgramName() + QStringLiteral(" started."));

  if (HelpAsked(QCoreApplication::arguments()))
    helper.ShowInformationMessage(QString::fromLatin1(CommandLineSwitchesHelpText));
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);

  if (!ShowStartupSplashUnlessSwitchedOff(QCoreApplication::arguments()))
    return 1;

  try {
    DBEncryptionMethod() = DecipheredResource(QStringLiteral("EncryptedDBEncryptionMethod"));
    DBEncryptionPassword() = DecipheredResource(QStringLiteral("EncryptedDBEncryptionPassword"));
  } catch (const std::exception &error) {
    helper.ShowAndLogErrorMessage(ExceptionBoxText, ExceptionLogText + ExceptionMessage(error));
    CloseSplash(false);
    return 1;
  }

  auto form = std::make_unique<TvoxMainForm>();
  SetApplicationMainForm(form.get());
  voxMainDataModul() = std::make_unique<TvoxMainDataModul>();
  form->show();
  voxServeScenarioQuestions(form.get());
  const int loopResult = QApplication::exec();
  // A window that closed because no project opened is a failed start, which a script must see.
  const int result = loopResult != 0 ? loopResult : form->ExitStatus();
  if (SplashWindowExists())
    CloseSplash(false);
  voxMainDataModul().reset();
  form.reset();
  SetApplicationMainForm(nullptr);
  return result;
}

} // namespace

bool HelpAsked(const QStringList &arguments)
{
  const auto longHelp = [](const QString &argument) {
    return argument.compare(QLatin1String("--help"), Qt::CaseInsensitive) == 0;
  };
  return AnySwitch(arguments, HelpSwitches) || std::any_of(arguments.cbegin() + std::min<qsizetype>(1, arguments.size()),
                                                           arguments.cend(), longHelp);
}

bool HasDisplayPlatform(const QStringList &arguments, const QProcessEnvironment &environment)
{
  for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    if (!environment.value(QLatin1String(variable)).isEmpty())
      return true;
  // Qt's own switch that names a platform.
  return arguments.contains(QLatin1String("-platform")) || arguments.contains(QLatin1String("--platform"));
}

bool ShowStartupSplashUnlessSwitchedOff(const QStringList &arguments)
{
  return AnySwitch(arguments, NoAboutFormSwitches) || ShowStartupSplash();
}

int CartevaMain(int argc, char **argv)
{
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  // Without one the application object would end the process with the platform's own report.
  if (!HasDisplayPlatform(arguments, QProcessEnvironment::systemEnvironment())) {
    std::fputs(NeedsADisplayText, stderr);
    return 1;
  }
  // The first project asks the coordinate-system catalogue for its systems, and building it is
  // a good part of the start-up: a second thread builds it while the windows are made (the
  // catalogue lets a thread that asks meanwhile wait for it). A failure here is met again, and
  // reported, where the catalogue is used.
  std::jthread catalogueBuilder([] {
    try {
      GisCSProjectedCoordinateSystemListInstance();
    } catch (...) {
    }
  });
  TvoxApplication application(argc, argv);
  // The first windows need the image plug-ins (the splash's PNG check loads them all) and the font
  // database (read from the fonts' configuration when first used); a second thread prepares both
  // while this one makes the windows. Each is made once, and a thread that asks meanwhile waits.
  std::jthread windowNeedsPreparer([] {
    IsLayeredSplashSupported();
    QFontDatabase::families();
  });
  GisGdiPlusStartup();
  RegisterBuiltinLayerKinds();
  InitializeStartupValues();
  voxAppHelper();
  int result = 1;
  if (!voxAppHelperCreationFailed())
    result = RunProgram();
  catalogueBuilder.join();
  windowNeedsPreparer.join();
  voxMainDataModul().reset();
  while (QGuiApplication::overrideCursor())
    QGuiApplication::restoreOverrideCursor();
  FreeAppHelper();
  FinalizeStartupValues();
  // The symbols (fonts and pictures) and the antialiased drawing layer's shared objects go while
  // the application object stands.
  GisFreeGlobalSymbolList();
  GisGdiPlusShutdown();
  UnregisterAllLayerClasses();
  return result;
}
