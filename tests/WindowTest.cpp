// The window Form1 on the offscreen platform: its controls, its buttons' actions with the dialogs
// answered by a fake, the run's display and its end, and once Qt's own dialogs.
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "app/MainWindow.h"
#include "app/PictureView.h"
#include "app/Start.h"
#include "app/WindowDialogs.h"
#include "drawing/Overlay.h"
#include "files/FileActions.h"
#include "files/PngFile.h"
#include "surface/BmpFile.h"
#include "surface/Picture.h"

#include "FileContents.h"

Q_DECLARE_METATYPE(daljice::Picture)

namespace daljice {
namespace {

// Answers the window's dialogs from queues (a null name cancels, as does an empty queue) and
// records what the window asked and showed.
struct FakeDialogs final : WindowDialogs {
  std::deque<QString> openAnswers, saveAnswers;
  QStringList openAsked, saveAsked;  // the current name each call offered
  struct Shown {
    QString title, text;
    bool overShownWindow;  // `window` was visible when the box came up
  };
  std::vector<Shown> errors;
  const QWidget* window = nullptr;

  std::optional<QString> AskOpenFile(const QString& current) override {
    openAsked << current;
    return Next(openAnswers);
  }
  std::optional<QString> AskSaveFile(const QString& current) override {
    saveAsked << current;
    return Next(saveAnswers);
  }
  void ShowError(const QString& title, const QString& text) override {
    errors.push_back({title, text, window != nullptr && window->isVisible()});
  }

 private:
  static std::optional<QString> Next(std::deque<QString>& answers) {
    const QString answer = answers.empty() ? QString() : answers.front();
    if (!answers.empty()) answers.pop_front();
    if (answer.isNull()) return std::nullopt;
    return answer;
  }
};

// A shown window over fake dialogs.
struct Window {
  Window() {
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) qFatal("the window was never exposed");
  }

  template <typename T = QWidget>
  T* Find(const char* name) {
    T* found = form.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
  }
  void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
  void Open(const QString& name) {
    dialogs->openAnswers.push_back(name);
    Click("Button2");
  }
  QString Memo(const char* name) { return Find<QPlainTextEdit>(name)->toPlainText(); }
  QString Text(const char* label) { return Find<QLabel>(label)->text(); }
  QSize ViewSize() { return Find<PictureView>("Image1")->size(); }
  int ErrorCount() const { return static_cast<int>(dialogs->errors.size()); }

  FakeDialogs* dialogs = new FakeDialogs;
  TForm1 form{std::unique_ptr<WindowDialogs>(dialogs)};
};

// Runs `check` from the first event pump of the next run.
class DuringRun {
 public:
  DuringRun(const TForm1& form, std::function<void()> check) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, &form, check] {
      if (!form.running()) return;
      timer_.stop();
      ran = true;
      check();
    });
    timer_.start();
  }
  bool ran = false;

 private:
  QTimer timer_;
};

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
  return path;
}

QString WriteBmp(const QTemporaryDir& dir, const QString& name, const Picture& picture) {
  const std::vector<std::uint8_t> bytes = EncodeBmp(picture);
  return WriteFile(dir, name, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// The picture as the view should show it, converted pixel by pixel.
QImage Shown(const Picture& picture) {
  QImage image(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Colour c = picture.At(x, y);
      image.setPixel(x, y, qRgb(RedOf(c), GreenOf(c), BlueOf(c)));
    }
  }
  return image;
}

// What `razpoznaj ARGUMENTS FILE` prints on standard output.
QString Razpoznaj(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(DALJICE_RAZPOZNAJ), arguments);
  if (!process.waitForFinished(120000)) qFatal("razpoznaj did not finish");
  return QString::fromUtf8(process.readAllStandardOutput());
}

Picture Blank(int width, int height) { return Picture(width, height); }

// Row 100 over columns 50..249 and column 150 over rows 20..179, in a 300 x 200 picture.
Picture CrossingPicture() {
  Picture picture(300, 200);
  for (int x = 50; x < 250; ++x) picture.At(x, 100) = kBlack;
  for (int y = 20; y < 180; ++y) picture.At(150, y) = kBlack;
  return picture;
}

Picture WithBlackRow(int width, int height, int row) {
  Picture picture(width, height);
  for (int x = 0; x < width; ++x) picture.At(x, row) = kBlack;
  return picture;
}

// The offscreen platform warns for every window whose size is bounded and for every popup it cannot
// raise or give the keyboard; that tells nothing about the window under test.
QtMessageHandler previousMessageHandler = nullptr;
void DropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  for (const char* noise : {"does not support propagateSizeHints", "does not support raise()",
                            "does not support grabbing the keyboard"}) {
    if (message.contains(QLatin1String(noise))) return;
  }
  previousMessageHandler(type, context, message);
}

const QString kDefaultCoefficients = QStringLiteral("a=90, b=-184\n");
const QString kDefaultSegments = QStringLiteral("Z: X=184,Y=30\nK: X=184,Y= 257\n");

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    previousMessageHandler = qInstallMessageHandler(DropPlatformNoise);
    // Qt's file dialogs keep their folder, history and column widths in the user's settings; the
    // tests keep theirs apart, so they neither change nor depend on the developer's.
    QStandardPaths::setTestModeEnabled(true);
  }

  void controls_data();
  void controls();
  void windowAndFont();
  void focusOrder();

  void defaultRun();
  void fieldsReadWhenNeeded();
  void buttonsOffDuringRun_data();
  void buttonsOffDuringRun();
  void closeDuringRun();
  void closeDuringEachStage_data();
  void closeDuringEachStage();
  void clicksDuringRun();
  void stopDuringRun_data();
  void stopDuringRun();
  void secondRunWithoutReload();

  void openTakesPictureSize();
  void cancelledOpenKeepsName();
  void failedLoad_data();
  void failedLoad();
  void reloadAfterRun();
  void openFileAtStart_data();
  void openFileAtStart();
  void pointRuleAtStart();
  void startOptions_data();
  void startOptions();

  void save_data();
  void save();
  void saveCancelledOrFailing();
  void saveWritesDrawingsOnlyWhenAsked_data();
  void saveWritesDrawingsOnlyWhenAsked();
  void savedDrawingsAsTheCommandLine_data();
  void savedDrawingsAsTheCommandLine();
  void savedDrawingInTheWay();

  void errorBoxText_data();
  void errorBoxText();
  void applicationTitle_data();
  void applicationTitle();

  void qtDialogs();
  void typedNamesInQtDialogs();

  void drawingModeListsAsTheCommandLine_data();
  void drawingModeListsAsTheCommandLine();
  void drawingModeTogglesThePreset();
  void drawingStartOptions_data();
  void drawingStartOptions();
  void foundSegmentsOverThePicture();
  void drawingRunShowsWhatItFound();
  void zoomAndFitScrollThePictureAlone();
  void listsGrowWithTheWindow();
  void droppedFileOpens();
  void hintInTheStatus();
};

// ---------------------------------------------------------------------------------------------
// Layout

void WindowTest::controls_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QRect>("place");  // in the client area; width and height -1 for auto-sized labels
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("hint");

  const QString label = "QLabel", button = "QPushButton", field = "QLineEdit", memo = "QPlainTextEdit";
  const QString fieldHint = "Dopustni odklon od srednje vrednosti";
  const auto at = [](int x, int y) { return QRect(x, y, -1, -1); };
  const auto row = [](const char* name, QString kind, QRect place, QString text, QString hint = {}) {
    QTest::newRow(name) << kind << place << text << hint;
  };
  row("Image1", "daljice::PictureView", {288, 8, 400, 300}, "", "Rasterska slika");
  row("Label1", label, at(232, 40), "0");
  row("Label2", label, at(232, 56), "Label2");
  row("Label3", label, at(192, 152), "Toleranca - kot:");
  row("Label4", label, at(192, 192), "Toleranca - odmik:");
  row("Label5", label, at(192, 72), "Faktor kot (%):");
  row("Label6", label, at(192, 112), "Faktor odmik (%):");
  row("Label7", label, at(192, 232), "Sirina iskanja:");
  row("Label8", label, at(192, 272), "Toleranca dolzine:");
  row("Label9", label, at(152, 40), "Stevilo tock:");
  row("Label10", label, at(152, 56), "St. kombinacij:");
  row("Button1", button, {184, 8, 75, 25}, "Razpoznaj", "Razpoznavanje daljice in zapis rezultata");
  row("Memo1", memo, {8, 88, 177, 89}, "", "Izpis koeficienta a in b");
  row("Button2", button, {8, 8, 75, 25}, "Odpri", "Izbira rasterske slike");
  row("Edit1", field, {192, 88, 73, 21}, "300", fieldHint);
  row("Edit2", field, {192, 128, 73, 21}, "300", fieldHint);
  row("Edit3", field, {192, 168, 73, 21}, "2", "Odstopki kotov (a) pri povprecenju");
  row("Edit4", field, {192, 208, 73, 21}, "8", "Odstopki odmikov (b) pri povprecenju");
  row("Edit5", field, {192, 248, 73, 21}, "2", "Sirina iskanja premice - kvadrat");
  row("Memo2", memo, {8, 184, 177, 129}, "\n", "Izpis zacetka in konca daljice");  // one empty line
  row("Edit6", field, {192, 288, 73, 21}, "10", "Najmanjsa dolzina, ki jo ne obravnava");
  row("Button3", button, {96, 8, 75, 25}, "Osvezi", "Osvezitev slike");
  row("StatusBar1", "QStatusBar", {0, 321, 702, 19}, "");
  row("StatusBar1Panel0", label, {0, 321, 300, 19}, "Daljice project");
  row("StatusBar1Panel1", label, {300, 321, 300, 19}, "Line segment recognition 2026/27");
  row("StatusBar1Panel2", label, {600, 321, 100, 19}, "Daljice");
  row("Button4", button, {8, 40, 75, 25}, "Shrani", "Shrani rezultate a-b.txt in koordinate.txt");
  row("OpenDialog1", "QFileDialog", {}, "");
  row("SaveDialog1", "QFileDialog", {}, "");
}

void WindowTest::controls() {
  QFETCH(QString, kind);
  QFETCH(QRect, place);
  QFETCH(QString, text);
  QFETCH(QString, hint);

  TForm1 form;  // with Qt's own dialogs, which are created with the window
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QString name = QString::fromLatin1(QTest::currentDataTag());
  QWidget* widget = form.findChild<QWidget*>(name);
  QVERIFY(widget != nullptr);
  QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
  QCOMPARE(widget->toolTip(), hint);

  if (!place.isNull()) {
    QCOMPARE(widget->mapTo(&form, QPoint(0, 0)), place.topLeft());
    QCOMPARE(widget->size(), place.width() < 0 ? widget->sizeHint() : place.size());
  }

  QString shown;
  if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
  if (auto* button = qobject_cast<QPushButton*>(widget)) shown = button->text();
  if (auto* field = qobject_cast<QLineEdit*>(widget)) shown = field->text();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
    shown = memo->toPlainText();
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }
  QCOMPARE(shown, text);
  if (name.startsWith("StatusBar1Panel")) QCOMPARE(qobject_cast<QLabel*>(widget)->alignment(), Qt::AlignCenter);
}

void WindowTest::windowAndFont() {
  Window window;
  TForm1& form = window.form;
  QCOMPARE(form.objectName(), QString("Form1"));
  QCOMPARE(form.windowTitle(), QString("Form1"));
  QCOMPARE(form.pos(), QPoint(52, 108));
  QCOMPARE(form.size(), QSize(702, 340));
  QCOMPARE(form.font().pixelSize(), 11);
  QCOMPARE(form.font().families().value(0), QString("MS Sans Serif"));
  QVERIFY(QFontInfo(form.font()).styleHint() != QFont::Monospace);

  // A face that is too wide shows as captions running into their neighbours, the picture first.
  const QList<QWidget*> controls = window.Find("ClientAreaContents")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  QCOMPARE(controls.size(), 23);  // the controls of the table but the status bar and the dialogs
  for (QWidget* a : controls) {
    for (QWidget* b : controls) {
      if (a != b) QVERIFY2(!a->geometry().intersects(b->geometry()), qPrintable(a->objectName() + " overlaps " + b->objectName()));
    }
  }
}

void WindowTest::focusOrder() {
  Window window;
  window.form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window.form));
  QCOMPARE(QApplication::focusWidget(), window.Find("Button1"));

  // The status bar takes no focus, so Tab passes it by.
  const QStringList expected = {"Memo1", "Button2", "Edit1", "Edit2", "Edit3", "Edit4", "Edit5",
                                "Memo2", "Edit6",   "Button3", "Button4", "Button1"};
  QStringList walked;
  for (int i = 0; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    walked << QApplication::focusWidget()->objectName();
  }
  QCOMPARE(walked, expected);
}

// ---------------------------------------------------------------------------------------------
// Runs

void WindowTest::defaultRun() {
  Window window;
  window.Click("Button1");

  QCOMPARE(window.Memo("Memo1"), kDefaultCoefficients);
  QCOMPARE(window.Memo("Memo2"), kDefaultSegments);
  QCOMPARE(window.form.windowTitle(), QString("Program"));
  QCOMPARE(window.Text("Label1"), QString("26000"));
  QCOMPARE(window.Text("Label2"), QString("26105"));
  QCOMPARE(window.Find("Label2")->size(), window.Find("Label2")->sizeHint());
  QVERIFY(window.dialogs->errors.empty());

  // The end of the run shows its final marks, though no pump followed the last ones.
  auto* view = window.Find<PictureView>("Image1");
  QCOMPARE(view->image(), Shown(window.form.picture()));
  const QImage painted = view->grab().toImage();
  QCOMPARE(painted.pixel(10, 10), qRgb(255, 0, 0));    // scanned
  QCOMPARE(painted.pixel(184, 100), qRgb(255, 255, 0));  // a point
  QCOMPARE(painted.pixel(184, 280), qRgb(0, 0, 255));   // traced past the segment's end
}

void WindowTest::fieldsReadWhenNeeded() {
  Window window;
  // Typed during the scan: the tracing, which reads the length limit, has not started yet.
  DuringRun type(window.form, [&] { window.Find<QLineEdit>("Edit6")->setText("1000"); });
  window.Click("Button1");
  QVERIFY(type.ran);
  QCOMPARE(window.Memo("Memo1"), kDefaultCoefficients);
  QCOMPARE(window.Memo("Memo2"), QString());
}

void WindowTest::buttonsOffDuringRun_data() {
  QTest::addColumn<Picture>("picture");
  QTest::addColumn<QString>("error");
  QTest::newRow("run ends") << DefaultPicture() << QString();
  // Its offsets would need a frequency table of more than 2 GiB: refused as the run starts, before
  // any event is pumped.
  QTest::newRow("run fails") << Picture(750000, 1)
                             << QString("Picture too large for the frequency table (width + height above 741534)");
}

void WindowTest::buttonsOffDuringRun() {
  QFETCH(Picture, picture);
  QFETCH(QString, error);
  QTemporaryDir dir;
  Window window;
  window.Open(WriteBmp(dir, "run.bmp", picture));

  QStringList enabledInRun;
  DuringRun check(window.form, [&] {
    for (const char* name : {"Button1", "Button2", "Button3", "Button4"}) {
      if (window.Find(name)->isEnabled()) enabledInRun << name;
    }
  });
  window.Click("Button1");

  if (error.isEmpty()) {
    QVERIFY(check.ran);
    QCOMPARE(enabledInRun, QStringList{});  // Shrani too: the lists are half-made
  }
  for (const char* name : {"Button1", "Button2", "Button3", "Button4"}) QVERIFY2(window.Find(name)->isEnabled(), name);
  QCOMPARE(window.ErrorCount(), error.isEmpty() ? 0 : 1);
  if (!error.isEmpty()) QCOMPARE(window.dialogs->errors[0].text, error);
}

void WindowTest::closeDuringRun() {
  Window window;
  std::optional<bool> closedAtOnce;
  DuringRun close(window.form, [&] { closedAtOnce = window.form.close(); });
  window.Click("Button1");

  QCOMPARE(closedAtOnce, std::optional<bool>(false));  // deferred until the run was off the stack
  QVERIFY(!window.form.isVisible());
  QVERIFY(window.dialogs->errors.empty());
  // The run stopped at the pump before the first scanned row.
  QCOMPARE(window.form.windowTitle(), QString("Pregledujem tocke"));
  QCOMPARE(window.form.picture(), DefaultPicture());
  QCOMPARE(window.Memo("Memo2"), QString());
}

void WindowTest::closeDuringEachStage_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("linesListed");  // the tracing stage keeps the caption of the counting one
  QTest::newRow("scan") << "Pregledujem tocke" << false;
  QTest::newRow("pairs") << "Racunanje transformacije..." << false;
  QTest::newRow("counting") << "Graditev pogostostne tabele..." << false;
  QTest::newRow("tracing") << "Graditev pogostostne tabele..." << true;
}

void WindowTest::closeDuringEachStage() {
  QFETCH(QString, caption);
  QFETCH(bool, linesListed);
  Window window;
  window.form.SetPumpFrame(0);
  bool closed = false;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (closed || !window.form.running() || window.form.windowTitle() != caption) return;
    if (window.Memo("Memo1").isEmpty() == linesListed) return;
    closed = true;
    window.form.close();
  });
  timer.start();
  window.Click("Button1");

  QVERIFY(closed);
  QVERIFY(!window.form.isVisible());
  QVERIFY(!window.form.running());
  QVERIFY(window.dialogs->errors.empty());
  QCOMPARE(window.form.windowTitle(), caption);
  QCOMPARE(window.Memo("Memo2").isEmpty(), true);  // the run never reached a listed segment
}

// Inside a run's pump no button acts: a save would write the half-made lists over good ones.
void WindowTest::clicksDuringRun() {
  QTemporaryDir dir;
  Window window;
  window.form.SetPumpFrame(0);
  window.dialogs->saveAnswers.push_back(dir.filePath("chosen"));
  window.dialogs->openAnswers.push_back(dir.filePath("never.bmp"));
  DuringRun clicks(window.form, [&] {
    for (const char* name : {"Button1", "Button2", "Button3", "Button4"}) window.Click(name);
  });
  window.Click("Button1");

  QVERIFY(clicks.ran);
  QCOMPARE(window.dialogs->openAsked.size(), 0);
  QCOMPARE(window.dialogs->saveAsked.size(), 0);
  QVERIFY(!QFile::exists(dir.filePath("a-b.txt")));
  QVERIFY(!QFile::exists(dir.filePath("Koordinate.txt")));
  QVERIFY(window.dialogs->errors.empty());
  QCOMPARE(window.Memo("Memo1"), QString("a=90, b=-184\n"));  // the run went on to its end, once
  QCOMPARE(window.Text("Label2"), QString("26105"));
}

void WindowTest::stopDuringRun_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("Esc") << "Esc";
  QTest::newRow("the picture's menu") << "menu";
}

// Esc, or the picture's menu, stops a run at its next pump once the lists are half-made: the
// window stays, the picture is as before the run (no half-made marks), the lists are emptied
// and the status bar says so. The next run starts afresh and clears the word.
void WindowTest::stopDuringRun() {
  QFETCH(QString, how);
  Window window;
  window.form.SetPumpFrame(0);
  const Picture before = window.form.picture();
  QAction* stop = window.form.findChild<QAction*>("StopRun");
  QVERIFY(stop != nullptr);
  QVERIFY(!stop->isEnabled());
  bool asked = false;
  long long pumpsAfter = 0;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!window.form.running()) return;
    if (asked) {
      ++pumpsAfter;
      return;
    }
    if (window.Memo("Memo1").isEmpty()) return;  // stopped once the tracing lists lines
    asked = true;
    QVERIFY(stop->isEnabled());
    if (how == "Esc") {
      QTest::keyClick(&window.form, Qt::Key_Escape);
    } else {
      stop->trigger();
    }
  });
  timer.start();
  window.Click("Button1");
  timer.stop();

  QVERIFY(asked);
  QCOMPARE(pumpsAfter, 0);  // the pump that handled the request was the run's last
  QVERIFY(window.form.isVisible());
  QVERIFY(!window.form.running());
  QVERIFY(window.dialogs->errors.empty());
  QCOMPARE(window.Memo("Memo1"), QString());
  QCOMPARE(window.Memo("Memo2"), QString());
  QCOMPARE(window.form.picture(), before);
  QCOMPARE(window.form.statusHint(), QString("Run stopped"));
  QVERIFY(!stop->isEnabled());
  for (const char* name : {"Button1", "Button2", "Button3", "Button4"}) QVERIFY2(window.Find(name)->isEnabled(), name);

  window.Click("Button1");
  QCOMPARE(window.Memo("Memo1"), kDefaultCoefficients);
  QCOMPARE(window.form.statusHint(), QString());
}

// Without "Osvezi" the second run finds only marks: no points, empty lists.
void WindowTest::secondRunWithoutReload() {
  Window window;
  window.Click("Button1");
  window.Click("Button1");
  QCOMPARE(window.Memo("Memo1"), QString());
  QCOMPARE(window.Memo("Memo2"), QString());
  QCOMPARE(window.Text("Label1"), QString("0"));
  QCOMPARE(window.Text("Label2"), QString("26105"));
  QCOMPARE(window.form.windowTitle(), QString("Program"));
}

// ---------------------------------------------------------------------------------------------
// Opening and reloading

void WindowTest::openTakesPictureSize() {
  QTemporaryDir dir;
  Window window;
  auto* scroller = window.Find<QScrollArea>("ClientArea");
  QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
  QCOMPARE(scroller->verticalScrollBar()->maximum(), 0);

  // A picture larger than the room beside the controls opens fitted, whole in view; Ctrl+1 shows
  // it at its size, in its own scrolled area.
  const Picture large = WithBlackRow(600, 400, 200);
  window.Open(WriteBmp(dir, "large.bmp", large));
  QCOMPARE(window.form.picture(), large);
  QVERIFY(window.form.viewShown());
  auto* area = window.Find<QScrollArea>("PictureArea");
  QCoreApplication::processEvents();  // the scroll bars of its first, actual size go
  QVERIFY(window.ViewSize().width() <= area->viewport()->width() && window.ViewSize().height() <= area->viewport()->height());
  QVERIFY(window.ViewSize().width() == area->viewport()->width() || window.ViewSize().height() == area->viewport()->height());
  QCOMPARE(window.Find<PictureView>("Image1")->image(), Shown(large));
  QCOMPARE(window.form.size(), QSize(702, 340));
  QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
  QTest::keyClick(&window.form, Qt::Key_1, Qt::ControlModifier);
  QCOMPARE(window.ViewSize(), QSize(600, 400));
  QVERIFY(area->horizontalScrollBar()->maximum() > 0);

  // One that fits keeps the zoom it is shown at.
  window.Open(WriteBmp(dir, "small.bmp", Blank(50, 40)));
  QCOMPARE(window.ViewSize(), QSize(50, 40));
  QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
  QCOMPARE(scroller->verticalScrollBar()->maximum(), 0);

  // A PNG name opens the same way.
  const Picture drawn = WithBlackRow(70, 30, 12);
  WritePictureFile(dir.filePath("drawn.png").toStdString(), drawn);
  window.Open(dir.filePath("drawn.png"));
  QCOMPARE(window.form.picture(), drawn);
  QCOMPARE(window.ViewSize(), QSize(70, 30));
  QVERIFY(window.dialogs->errors.empty());
}

void WindowTest::cancelledOpenKeepsName() {
  QTemporaryDir dir;
  Window window;
  const QString name = WriteBmp(dir, "first.bmp", Blank(30, 20));
  window.Open(name);
  WriteBmp(dir, "first.bmp", Blank(60, 10));  // what a reload will find

  window.dialogs->openAnswers.push_back(QString());  // cancelled
  window.Click("Button2");
  QCOMPARE(window.dialogs->openAsked, (QStringList{"", name}));
  QCOMPARE(window.form.picture(), Blank(30, 20));

  window.Click("Button3");
  QCOMPARE(window.form.picture(), Blank(60, 10));
  QVERIFY(window.dialogs->errors.empty());
}

void WindowTest::failedLoad_data() {
  QTest::addColumn<QString>("file");  // opened in the dialog, in the temporary folder; "" reloads
  QTest::addColumn<QByteArray>("content");  // "" leaves the file missing
  QTest::addColumn<QString>("message");     // %1 the temporary folder
  QTest::newRow("reload before any open") << "" << QByteArray() << "Unknown picture file extension (.)";
  QTest::newRow("other extension") << "picture.gif" << QByteArray("\x01\x02\x03", 3)
                                   << "Unknown picture file extension (.gif)";
  QTest::newRow("other kind") << "picture.gif" << QByteArray("GIF89a\x01\x00") << "a GIF picture: not read; convert it to PNG.";
  QTest::newRow("missing file") << "missing.bmp" << QByteArray() << "Cannot open file %1/missing.bmp.";
  QTest::newRow("not a bitmap") << "text.bmp" << QByteArray(64, 'x') << "Bitmap image is not valid.";
  QTest::newRow("shorter than its header") << "short.bmp" << QByteArray("BM\x10\0\0\0", 6) << "Stream read error.";
}

void WindowTest::failedLoad() {
  QFETCH(QString, file);
  QFETCH(QByteArray, content);
  QFETCH(QString, message);
  QTemporaryDir dir;
  Window window;
  Picture before = DefaultPicture();
  if (!file.isEmpty()) {
    before = WithBlackRow(50, 40, 20);
    window.Open(WriteBmp(dir, "before.bmp", before));
    if (!content.isEmpty()) WriteFile(dir, file, content);
    window.Open(dir.filePath(file));
  } else {
    window.Click("Button3");
  }

  QCOMPARE(window.ErrorCount(), 1);
  QCOMPARE(window.dialogs->errors[0].text, QString(message).replace("%1", dir.path()));
  QCOMPARE(window.dialogs->errors[0].title, QString("window_test"));
  QCOMPARE(window.form.picture(), before);
  QCOMPARE(window.ViewSize(), QSize(before.Width(), before.Height()));
  QCOMPARE(window.Find<PictureView>("Image1")->image(), Shown(before));

  window.Click("Button1");  // the window goes on working
  QCOMPARE(window.form.windowTitle(), QString("Program"));
}

void WindowTest::reloadAfterRun() {
  QTemporaryDir dir;
  Window window;
  window.Open(WriteBmp(dir, "default.bmp", DefaultPicture()));
  window.Click("Button1");
  QVERIFY(window.form.picture() != DefaultPicture());

  window.Click("Button3");
  QCOMPARE(window.form.picture(), DefaultPicture());
  QCOMPARE(window.Find<PictureView>("Image1")->image(), Shown(DefaultPicture()));
  window.Click("Button1");
  QCOMPARE(window.Memo("Memo1"), kDefaultCoefficients);
  QCOMPARE(window.Memo("Memo2"), kDefaultSegments);
  QCOMPARE(window.Text("Label1"), QString("26000"));
  QVERIFY(window.dialogs->errors.empty());
}

// A picture named on the command line opens once the window shows, as one confirmed in the open
// dialog: a failure in the error box, the name kept for "Osvezi" and offered by the next dialog.
void WindowTest::openFileAtStart_data() {
  QTest::addColumn<QByteArray>("content");  // "" leaves the file missing
  QTest::addColumn<QString>("error");       // %1 the file's full name
  QTest::newRow("a picture") << QByteArray("picture") << QString();
  QTest::newRow("missing") << QByteArray() << "Cannot open file %1.";
  QTest::newRow("not a bitmap") << QByteArray(64, 'x') << "Bitmap image is not valid.";
}

void WindowTest::openFileAtStart() {
  QFETCH(QByteArray, content);
  QFETCH(QString, error);
  QTemporaryDir dir;
  const QString name = dir.filePath("start.bmp");
  const Picture picture = WithBlackRow(40, 30, 10);
  if (content == "picture") WriteBmp(dir, "start.bmp", picture);
  else if (!content.isEmpty()) WriteFile(dir, "start.bmp", content);

  auto* dialogs = new FakeDialogs;
  TForm1 form{std::unique_ptr<WindowDialogs>(dialogs)};
  dialogs->window = &form;
  StartWindow(form, StartOptions{name, {}});
  QVERIFY(form.isVisible());
  QTRY_VERIFY(form.picture() != DefaultPicture() || !dialogs->errors.empty());

  if (error.isEmpty()) {
    QVERIFY(dialogs->errors.empty());
    QCOMPARE(form.picture(), picture);
    QCOMPARE(form.findChild<PictureView*>("Image1")->size(), QSize(40, 30));
  } else {
    QCOMPARE(dialogs->errors.size(), std::size_t{1});
    QCOMPARE(dialogs->errors[0].text, QString(error).replace("%1", name));
    QVERIFY(dialogs->errors[0].overShownWindow);
    QCOMPARE(form.picture(), DefaultPicture());
  }

  WriteBmp(dir, "start.bmp", Blank(7, 5));
  QTest::mouseClick(form.findChild<QPushButton*>("Button3"), Qt::LeftButton);  // Osvezi
  QCOMPARE(form.picture(), Blank(7, 5));
  QTest::mouseClick(form.findChild<QPushButton*>("Button2"), Qt::LeftButton);  // Odpri, cancelled
  QCOMPARE(dialogs->openAsked, QStringList{name});
}

// Project1 --dark 128: a grey drawing gives the lists a black one would, run after run.
void WindowTest::pointRuleAtStart() {
  const auto read = ReadStartOptions({"/usr/bin/Project1", "--dark", "128", "--thin"});
  QVERIFY(std::holds_alternative<StartOptions>(read));
  QCOMPARE(std::get<StartOptions>(read).points.darkness, 128);
  QVERIFY(std::get<StartOptions>(read).points.thin);

  QTemporaryDir dir;
  Picture grey(60, 40);
  for (int x = 5; x < 55; ++x) grey.At(x, 20) = RgbColour(90, 90, 90);
  const QString name = WriteBmp(dir, "grey.bmp", grey);
  auto* dialogs = new FakeDialogs;
  TForm1 form{std::unique_ptr<WindowDialogs>(dialogs)};
  dialogs->window = &form;
  StartOptions options{name, {}};
  options.points.darkness = 128;
  StartWindow(form, options);
  QTRY_VERIFY(form.picture() == grey);
  for (int run = 0; run < 2; ++run) {
    QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);  // Razpoznaj
    QCOMPARE(form.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), QString("a=0, b=20\n"));
    QTest::mouseClick(form.findChild<QPushButton*>("Button3"), Qt::LeftButton);  // Osvezi
  }
  QVERIFY(dialogs->errors.empty());
}

void WindowTest::startOptions_data() {
  QTest::addColumn<QStringList>("arguments");  // after the program's name
  QTest::addColumn<QString>("picture");        // %1 the current folder; "" for none
  QTest::addColumn<int>("status");             // -1: the window starts
  QTest::addColumn<QString>("output");         // the start of what is printed
  QTest::newRow("nothing") << QStringList{} << "" << -1 << "";
  QTest::newRow("a picture") << QStringList{"plan.bmp"} << "%1/plan.bmp" << -1 << "";
  QTest::newRow("a winding path") << QStringList{"sub/.././x//plan.bmp"} << "%1/x/plan.bmp" << -1 << "";
  QTest::newRow("an absolute path") << QStringList{"/data/plan.BMP"} << "/data/plan.BMP" << -1 << "";
  QTest::newRow("a name like an option") << QStringList{"--", "-plan.bmp"} << "%1/-plan.bmp" << -1 << "";
  QTest::newRow("help") << QStringList{"--help"} << "" << 0 << "Usage: Project1 [--dark N] [--thin] [PICTURE.bmp]\n";
  QTest::newRow("darkness out of range") << QStringList{"--dark", "256"} << "" << 2
                                         << "Project1: --dark must be a whole number from 0 to 255\n";
  QTest::newRow("darkness not a number") << QStringList{"--dark", "x"} << "" << 2
                                         << "Project1: --dark must be a whole number from 0 to 255\n";
  QTest::newRow("version") << QStringList{"--version"} << "" << 0 << "Project1 ";
  QTest::newRow("two pictures") << QStringList{"a.bmp", "b.bmp"} << "" << 2
                                << "Project1: only one picture can be opened\nUsage: ";
  QTest::newRow("unknown option") << QStringList{"--thick", "a.bmp"} << "" << 2 << "Project1: Unknown option";
}

void WindowTest::startOptions() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, picture);
  QFETCH(int, status);
  QFETCH(QString, output);
  QTemporaryDir dir;
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(dir.path()));
  const auto read = ReadStartOptions(QStringList{"/usr/bin/Project1"} + arguments);
  QVERIFY(QDir::setCurrent(before));

  if (status < 0) {
    QVERIFY(std::holds_alternative<StartOptions>(read));
    QCOMPARE(std::get<StartOptions>(read).picture, QString(picture).replace("%1", QDir(dir.path()).canonicalPath()));
  } else {
    QVERIFY(std::holds_alternative<StartExit>(read));
    const StartExit& exit = std::get<StartExit>(read);
    QCOMPARE(exit.status, status);
    QVERIFY2(exit.text.startsWith(output), qPrintable(exit.text));
    // Every option stands apart from its text, the longest ("--offset-tolerance N") included.
    QVERIFY2(!exit.text.contains(QRegularExpression(" N[a-z]")), qPrintable(exit.text));
  }
}

// ---------------------------------------------------------------------------------------------
// Saving

void WindowTest::save_data() {
  QTest::addColumn<bool>("run");
  QTest::addColumn<QString>("memo1");  // typed over the list after the run; null leaves it
  QTest::addColumn<QString>("memo2");
  QTest::addColumn<QByteArray>("coefficients");
  QTest::addColumn<QByteArray>("segments");
  QTest::newRow("before any run") << false << QString() << QString() << QByteArray("") << QByteArray("\r\n");
  QTest::newRow("after the default run") << true << QString() << QString() << QByteArray("a=90, b=-184\r\n")
                                         << QByteArray("Z: X=184,Y=30\r\nK: X=184,Y= 257\r\n");
  // A typed last line without a break is still a line; an emptied list has none.
  QTest::newRow("typed by the user") << true << "x\n\ny" << "" << QByteArray("x\r\n\r\ny\r\n") << QByteArray("");
}

void WindowTest::save() {
  QFETCH(bool, run);
  QFETCH(QString, memo1);
  QFETCH(QString, memo2);
  QFETCH(QByteArray, coefficients);
  QFETCH(QByteArray, segments);
  QTemporaryDir dir;
  Window window;
  if (run) window.Click("Button1");
  if (!memo1.isNull()) window.Find<QPlainTextEdit>("Memo1")->setPlainText(memo1);
  if (!memo2.isNull()) window.Find<QPlainTextEdit>("Memo2")->setPlainText(memo2);

  const QString chosen = dir.filePath("chosen.txt");
  window.dialogs->saveAnswers.push_back(chosen);
  window.Click("Button4");

  QVERIFY(window.dialogs->errors.empty());
  QCOMPARE(ReadFile(dir.filePath("a-b.txt")), coefficients);
  QCOMPARE(ReadFile(dir.filePath("Koordinate.txt")), segments);
  QVERIFY(!QFile::exists(chosen));  // the name only chose the folder
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"Koordinate.txt", "a-b.txt"}));

  window.Click("Button4");  // cancelled
  QCOMPARE(window.dialogs->saveAsked, (QStringList{"", chosen}));
}

void WindowTest::saveCancelledOrFailing() {
  QTemporaryDir dir;
  Window window;
  window.Click("Button4");  // no answer: cancelled
  QVERIFY(QDir(dir.path()).isEmpty());
  QVERIFY(window.dialogs->errors.empty());

  window.dialogs->saveAnswers.push_back(dir.filePath("missing/chosen.txt"));
  window.Click("Button4");
  QCOMPARE(window.ErrorCount(), 1);
  QCOMPARE(window.dialogs->errors[0].text, dir.filePath("missing/a-b.txt").prepend("Cannot create file ") + ".");
}

// ---------------------------------------------------------------------------------------------
// Saving the found segments' drawings

namespace {

const QStringList kListFiles = {"Koordinate.txt", "a-b.txt"};
const QStringList kAllFiles = {"Koordinate.txt", "a-b.txt", "overlay.png", "segments.dxf", "segments.svg"};

QStringList FilesIn(const QTemporaryDir& dir) {
  QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  files.sort();
  return files;
}

// The list's text as the saved file holds it.
QByteArray SavedList(const QString& memo) { return memo.toUtf8().replace("\n", "\r\n"); }

// The <line> elements inside the SVG group `id`, each as x1, y1, x2, y2, read by Qt's XML reader.
std::vector<std::array<double, 4>> SvgLines(const QByteArray& svg, const QString& id, QSize* size) {
  std::vector<std::array<double, 4>> lines;
  QXmlStreamReader xml(svg);
  int depthInGroup = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QXmlStreamAttributes a = xml.attributes();
      if (xml.name() == u"svg") *size = QSize(a.value("width").toInt(), a.value("height").toInt());
      if (depthInGroup > 0) ++depthInGroup;
      if (xml.name() == u"g" && a.value("id") == id) depthInGroup = 1;
      if (depthInGroup > 0 && xml.name() == u"line") {
        lines.push_back({a.value("x1").toDouble(), a.value("y1").toDouble(), a.value("x2").toDouble(),
                         a.value("y2").toDouble()});
      }
    } else if (xml.isEndElement() && depthInGroup > 0) {
      --depthInGroup;
    }
  }
  if (xml.hasError()) qFatal("the SVG does not read: %s", qPrintable(xml.errorString()));
  return lines;
}

// The segment list the lines give, each end rounded to the nearest pixel as the list rounds.
QString AsSegmentList(const std::vector<std::array<double, 4>>& lines) {
  QString list;
  const auto pixel = [](double v) { return QString::number(std::llround(v)); };
  for (const auto& l : lines) {
    list += "Z: X=" + pixel(l[0]) + ",Y=" + pixel(l[1]) + "\nK: X=" + pixel(l[2]) + ",Y= " + pixel(l[3]) + "\n";
  }
  return list;
}

}  // namespace

// Shrani writes the drawings only once the found segments are asked for and a run found them;
// otherwise it writes the two lists alone, and its hint says which.
void WindowTest::saveWritesDrawingsOnlyWhenAsked_data() {
  QTest::addColumn<QStringList>("steps");  // open the crossing, run, Ctrl+L, Ctrl+R, reload
  QTest::addColumn<bool>("drawings");
  QTest::newRow("a plain run") << QStringList{"open", "run"} << false;
  QTest::newRow("the view on, no run yet") << QStringList{"open", "Ctrl+L"} << false;
  QTest::newRow("the view on and off again") << QStringList{"open", "run", "Ctrl+L", "Ctrl+L"} << false;
  QTest::newRow("reloaded since the run") << QStringList{"Ctrl+L", "open", "run", "reload"} << false;
  QTest::newRow("the drawing mode, no run yet") << QStringList{"Ctrl+R", "open"} << false;
  QTest::newRow("the view on after the run") << QStringList{"open", "run", "Ctrl+L"} << true;
  QTest::newRow("the view on before the run") << QStringList{"Ctrl+L", "open", "run"} << true;
  QTest::newRow("a run in the drawing mode") << QStringList{"Ctrl+R", "open", "run"} << true;
}

void WindowTest::saveWritesDrawingsOnlyWhenAsked() {
  QFETCH(QStringList, steps);
  QFETCH(bool, drawings);
  QTemporaryDir pictures, dir;
  const QString file = WriteBmp(pictures, "crossing.bmp", CrossingPicture());
  Window window;
  for (const QString& step : steps) {
    if (step == "open") window.Open(file);
    if (step == "run") window.Click("Button1");
    if (step == "reload") window.Click("Button3");
    if (step.startsWith("Ctrl+")) {
      QTest::keyClick(&window.form, step == "Ctrl+L" ? Qt::Key_L : Qt::Key_R, Qt::ControlModifier);
    }
  }
  window.dialogs->saveAnswers.push_back(dir.filePath("chosen.txt"));
  window.Click("Button4");
  QVERIFY(window.dialogs->errors.empty());
  QCOMPARE(FilesIn(dir), drawings ? kAllFiles : kListFiles);
  QCOMPARE(ReadFile(dir.filePath("a-b.txt")), SavedList(window.Memo("Memo1")));
  QCOMPARE(ReadFile(dir.filePath("Koordinate.txt")), SavedList(window.Memo("Memo2")));
  const QString hint = window.Find("Button4")->toolTip();
  QCOMPARE(hint.contains("segments.svg"), drawings);
  QVERIFY(hint.startsWith("Shrani rezultate a-b.txt in koordinate.txt"));
}

// The saved drawings are razpoznaj's for the same picture and mode, byte for byte, and they read
// back as the segment list the window shows.
void WindowTest::savedDrawingsAsTheCommandLine_data() {
  QTest::addColumn<QString>("file");  // a bench picture
  QTest::addColumn<bool>("drawingMode");
  QTest::newRow("cross, found segments") << "b_cross.bmp" << false;
  QTest::newRow("eight, found segments") << "c_eight.bmp" << false;
  QTest::newRow("floor plan, drawing mode") << "e_floorplan.bmp" << true;
}

void WindowTest::savedDrawingsAsTheCommandLine() {
  QFETCH(QString, file);
  QFETCH(bool, drawingMode);
  const QString path = QStringLiteral(DALJICE_BENCH_PICTURES "/") + file;
  QTemporaryDir dir, cli;
  Window window;
  QTest::keyClick(&window.form, drawingMode ? Qt::Key_R : Qt::Key_L, Qt::ControlModifier);
  window.Open(path);
  window.Click("Button1");
  window.dialogs->saveAnswers.push_back(dir.filePath("chosen.txt"));
  window.Click("Button4");
  QVERIFY(window.dialogs->errors.empty());
  QCOMPARE(FilesIn(dir), kAllFiles);

  QStringList arguments = {"--svg", cli.filePath("cli.svg"), "--dxf", cli.filePath("cli.dxf"), "--overlay",
                           cli.filePath("cli.png"), path};
  if (drawingMode) arguments.prepend("--drawing");
  QCOMPARE(Razpoznaj(arguments), window.Memo("Memo1") + window.Memo("Memo2"));
  const QByteArray svg = ReadFile(dir.filePath("segments.svg")), dxf = ReadFile(dir.filePath("segments.dxf"));
  QCOMPARE(svg, ReadFile(cli.filePath("cli.svg")));
  QCOMPARE(dxf, ReadFile(cli.filePath("cli.dxf")));
  const Picture overlay = LoadPicture(QFile::encodeName(dir.filePath("overlay.png")).toStdString());
  QCOMPARE(overlay, LoadPicture(QFile::encodeName(cli.filePath("cli.png")).toStdString()));
  QCOMPARE(Shown(overlay), window.Find<PictureView>("Image1")->overlay());

  QSize size;
  const std::vector<std::array<double, 4>> lines = SvgLines(svg, "segments", &size);
  QCOMPARE(size, QSize(window.form.picture().Width(), window.form.picture().Height()));
  QVERIFY(!lines.empty());
  QCOMPARE(AsSegmentList(lines), window.Memo("Memo2"));
  QVERIFY(SvgLines(svg, "lines", &size).empty());
  // In the drawing mode each segment is on its pen's layer (a black drawing), else on SEGMENTS.
  qsizetype onLayers = dxf.count("LINE\n  8\nSEGMENTS\n");
  if (drawingMode) {
    onLayers = dxf.count("LINE\n  8\nTHIN\n") + dxf.count("LINE\n  8\nMEDIUM\n") + dxf.count("LINE\n  8\nTHICK\n");
  }
  QCOMPARE(onLayers, static_cast<qsizetype>(lines.size()));
}

// A drawing that cannot be written is reported by its name; the lists are saved before it.
void WindowTest::savedDrawingInTheWay() {
  QTemporaryDir pictures, dir;
  Window window;
  window.Open(WriteBmp(pictures, "crossing.bmp", CrossingPicture()));
  QTest::keyClick(&window.form, Qt::Key_L, Qt::ControlModifier);
  window.Click("Button1");
  QVERIFY(QDir(dir.path()).mkdir("segments.svg"));
  window.dialogs->saveAnswers.push_back(dir.filePath("chosen.txt"));
  window.Click("Button4");
  QCOMPARE(window.ErrorCount(), 1);
  QCOMPARE(window.dialogs->errors[0].text, "Cannot create file " + dir.filePath("segments.svg") + ".");
  QCOMPARE(ReadFile(dir.filePath("Koordinate.txt")), SavedList(window.Memo("Memo2")));
  QVERIFY(!QFile::exists(dir.filePath("overlay.png")));
}

// ---------------------------------------------------------------------------------------------
// The error box

void WindowTest::errorBoxText_data() {
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter") << "Bitmap image is not valid" << "Bitmap image is not valid.";
  QTest::newRow("digit") << "Cannot open file x1" << "Cannot open file x1.";
  QTest::newRow("closing parenthesis") << "Unknown picture file extension (.)" << "Unknown picture file extension (.)";
  QTest::newRow("full stop itself") << "Done." << "Done.";
  QTest::newRow("slash, just above it") << "Cannot open file /" << "Cannot open file /.";
  QTest::newRow("comma, just below it") << "a," << "a,";
  QTest::newRow("empty") << "" << "";
}

void WindowTest::errorBoxText() {
  QFETCH(QString, message);
  QFETCH(QString, shown);
  QCOMPARE(ErrorBoxText(message), shown);
}

void WindowTest::applicationTitle_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("no extension") << "/opt/daljice/bin/Project1" << "Project1";
  QTest::newRow("extension") << "/opt/daljice/Project1.exe" << "Project1";
  QTest::newRow("dotted folder and name") << "/opt/v1.2/Pro.ject.1" << "Pro";
}

void WindowTest::applicationTitle() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(ApplicationTitle(path), title);
}

// ---------------------------------------------------------------------------------------------
// Qt's own dialogs, answered from the event loop that shows them

namespace {

// Plays steps from inside the modal loops: each waits until the active modal widget passes its
// `ready`, then acts on it; the last one closes it. After ten seconds on one step it rejects
// whatever is up, so a dialog that never gets ready (or asks an unexpected question) fails the test
// instead of hanging it.
class ModalAnswer {
 public:
  struct Step {
    std::function<bool(QWidget*)> ready;
    std::function<void(QWidget*)> act;
  };

  explicit ModalAnswer(std::vector<Step> steps) : steps_(std::move(steps)) {
    clock_.start();
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      if (steps_[next_].ready(modal)) {
        if (next_ + 1 == steps_.size()) timer_.stop();
        clock_.restart();
        steps_[next_++].act(modal);
      } else if (clock_.hasExpired(10000)) {
        timer_.stop();
        timedOut = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
      }
    });
    timer_.start();
  }
  ModalAnswer(std::function<bool(QWidget*)> ready, std::function<void(QWidget*)> answer)
      : ModalAnswer(std::vector<Step>{{std::move(ready), std::move(answer)}}) {}
  bool timedOut = false;

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  QTimer timer_;
  QElapsedTimer clock_;
};

QStringList ListedNames(QFileDialog* dialog) {
  auto* list = dialog->findChild<QListView*>("listView");
  QStringList names;
  if (list == nullptr || list->model() == nullptr) return names;
  for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
    names << list->model()->index(row, 0, list->rootIndex()).data().toString();
  }
  return names;
}

// Whether a file dialog has listed its folder and shown the name it was opened with: until then its
// folder model, which loads in a thread, may still put that name into the name field and undo
// what a test typed.
bool Settled(QWidget* modal, const QString& shown) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  if (dialog == nullptr || !ListedNames(dialog).contains(shown)) return false;
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  return edit != nullptr && edit->text() == shown;
}

// Types a name into the dialog's own name field (selectFile does not change it while the dialog is
// up) and confirms.
void Confirm(QWidget* modal, const QString& name) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  // Typing into the focused field drops the listed file the dialog had selected; text set while
  // the field lacks the focus (a loaded machine activates the window late) does not, and the
  // dialog would return the selected file instead of the typed one.
  if (auto* list = dialog->findChild<QListView*>("listView")) list->clearSelection();
  dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
  static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, which reads the name field
}

// Input as the window system delivers it: to a window, where an open popup takes it first (a
// click sent to a widget itself would pass the popup by).
void ClickAsUser(QWidget* widget) {
  QWidget* window = widget->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}
void TypeAsUser(QWidget* window, const QString& text) {
  for (const QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
}
void PressEnterAsUser(QWidget* window) { QTest::keyClick(window->windowHandle(), Qt::Key_Return); }

// The name field of a file dialog, ready for typing, and the box of suggestions under it.
QLineEdit* NameField(QWidget* modal) {
  auto* field = modal->findChild<QLineEdit*>("fileNameEdit");
  return field != nullptr && field->hasFocus() ? field : nullptr;
}
bool SuggestionsShown(QWidget* modal) {
  QLineEdit* field = NameField(modal);
  return field != nullptr && field->completer() != nullptr && field->completer()->popup()->isVisible();
}

}  // namespace

void WindowTest::qtDialogs() {
  QTemporaryDir dir;
  const QString writable = WriteBmp(dir, "writable.bmp", Blank(2, 2));
  const QString readOnly = WriteBmp(dir, "readonly.bmp", Blank(2, 2));
  WriteFile(dir, "other.txt", "x");
  QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

  QWidget owner;
  owner.show();
  QtDialogs dialogs(&owner);
  auto* open = owner.findChild<QFileDialog*>("OpenDialog1");
  auto* save = owner.findChild<QFileDialog*>("SaveDialog1");
  QVERIFY(open && save);
  QCOMPARE(open->nameFilters(),
           (QStringList{"Bitmap (*.bmp)", "PNG (*.png)", "TIFF (*.tif *.tiff)", "JPEG (*.jpg *.jpeg *.jpe *.jfif)",
                        "All pictures (*.bmp *.png *.tif *.tiff *.jpg *.jpeg *.jpe *.jfif)"}));
  QCOMPARE(open->selectedNameFilter(), QString("Bitmap (*.bmp)"));
  QVERIFY(open->testOption(QFileDialog::DontUseNativeDialog));
  QVERIFY(save->testOption(QFileDialog::DontUseNativeDialog));

  // Open: only writable bitmaps are listed; a name that does not exist is accepted.
  QStringList listed;
  {
    ModalAnswer answer([](QWidget* m) { return Settled(m, "writable.bmp"); },
                       [&](QWidget* m) {
                         listed = ListedNames(qobject_cast<QFileDialog*>(m));
                         Confirm(m, dir.filePath("new.bmp"));
                       });
    const std::optional<QString> chosen = dialogs.AskOpenFile(writable);
    QCOMPARE(chosen.value_or("(nothing)"), dir.filePath("new.bmp"));
    QVERIFY(!answer.timedOut);
  }
  QVERIFY(!listed.contains("readonly.bmp"));
  QVERIFY(!listed.contains("other.txt"));
  {
    ModalAnswer answer([](QWidget* m) { return qobject_cast<QFileDialog*>(m) != nullptr; },
                       [](QWidget* m) { qobject_cast<QDialog*>(m)->reject(); });
    QVERIFY(!dialogs.AskOpenFile(writable).has_value());
    QVERIFY(!answer.timedOut);
  }

  // Save: starts in the home folder; every file is listed; an existing name is taken without a
  // question (one would keep the dialog up until the answer times out).
  {
    QString startedIn;
    ModalAnswer answer([](QWidget* m) { return qobject_cast<QFileDialog*>(m) != nullptr; },
                       [&](QWidget* m) {
                         startedIn = qobject_cast<QFileDialog*>(m)->directory().absolutePath();
                         Confirm(m, dir.filePath("chosen.txt"));
                       });
    QCOMPARE(dialogs.AskSaveFile(""), std::optional<QString>(dir.filePath("chosen.txt")));
    QVERIFY(!answer.timedOut);
    QCOMPARE(startedIn, QDir::homePath());
  }
  {
    ModalAnswer answer([](QWidget* m) { return ListedNames(qobject_cast<QFileDialog*>(m)).contains("other.txt"); },
                       [&](QWidget* m) {
                         listed = ListedNames(qobject_cast<QFileDialog*>(m));
                         Confirm(m, dir.filePath("other.txt"));
                       });
    QCOMPARE(dialogs.AskSaveFile(dir.filePath("chosen.txt")), std::optional<QString>(dir.filePath("other.txt")));
    QVERIFY(!answer.timedOut);
  }
  QVERIFY(listed.contains("readonly.bmp"));
  QVERIFY(listed.contains("writable.bmp"));

  // The error box: a stop icon, one OK button, the title and the text as given.
  QMessageBox::Icon icon{};
  QMessageBox::StandardButtons buttons{};
  QString title, text;
  {
    ModalAnswer answer([](QWidget* m) { return qobject_cast<QMessageBox*>(m) != nullptr; },
                       [&](QWidget* m) {
                         auto* box = qobject_cast<QMessageBox*>(m);
                         icon = box->icon();
                         buttons = box->standardButtons();
                         title = box->windowTitle();
                         text = box->text();
                         box->button(QMessageBox::Ok)->click();
                       });
    dialogs.ShowError("Project1", "Bitmap image is not valid.");
    QVERIFY(!answer.timedOut);
  }
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(title, QString("Project1"));
  QCOMPARE(text, QString("Bitmap image is not valid."));
}

// A person typing names into Qt's dialogs, as in a desktop session: the box of suggestions that
// opens under the name field neither outlives its dialog nor swallows the click that closes it,
// and a kept name is offered selected, so typing replaces it.
void WindowTest::typedNamesInQtDialogs() {
  QTemporaryDir dir;
  const QString first = WriteBmp(dir, "first.bmp", WithBlackRow(60, 40, 20));
  const QString second = WriteBmp(dir, "second.bmp", DefaultPicture());
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const auto isOpenDialog = [](QWidget* m) { return m->objectName() == "OpenDialog1" && NameField(m); };
  const auto button = [&](const char* name) { return form.findChild<QPushButton*>(name); };
  QLineEdit* openField = nullptr;

  // Typed and confirmed with Enter while the suggestions are up; then one click runs.
  {
    ModalAnswer answer({{isOpenDialog,
                         [&](QWidget* m) {
                           openField = NameField(m);
                           TypeAsUser(m, first);
                         }},
                        {SuggestionsShown, PressEnterAsUser}});
    ClickAsUser(button("Button2"));
    QVERIFY(!answer.timedOut);
  }
  QVERIFY(!openField->completer()->popup()->isVisible());
  QCOMPARE(form.picture(), WithBlackRow(60, 40, 20));
  ClickAsUser(button("Button1"));
  QCOMPARE(form.windowTitle(), QString("Program"));

  // The kept name, selected, is replaced by the typed one; one click on Open confirms it.
  QString offered, selected;
  {
    ModalAnswer answer({{[&](QWidget* m) { return isOpenDialog(m) && Settled(m, "first.bmp"); },
                         [&](QWidget* m) {
                           offered = NameField(m)->text();
                           selected = NameField(m)->selectedText();
                           TypeAsUser(m, second);
                         }},
                        {SuggestionsShown, [](QWidget* m) {
                           ClickAsUser(m->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open));
                         }}});
    ClickAsUser(button("Button2"));
    QVERIFY(!answer.timedOut);
  }
  QCOMPARE(offered, QString("first.bmp"));
  QCOMPARE(selected, offered);
  QCOMPARE(form.picture(), DefaultPicture());
  WriteBmp(dir, "second.bmp", Blank(9, 9));
  ClickAsUser(button("Button3"));  // Osvezi reloads the typed name
  QCOMPARE(form.picture(), Blank(9, 9));
  WriteBmp(dir, "second.bmp", DefaultPicture());
  ClickAsUser(button("Button3"));

  // Saving the same way; the next click runs again.
  {
    ModalAnswer answer({{[](QWidget* m) { return m->objectName() == "SaveDialog1" && NameField(m); },
                         [&](QWidget* m) { TypeAsUser(m, dir.filePath("fir")); }},
                        {SuggestionsShown, PressEnterAsUser}});
    ClickAsUser(button("Button4"));
    QVERIFY(!answer.timedOut);
  }
  QVERIFY(QFile::exists(dir.filePath("a-b.txt")));
  ClickAsUser(button("Button1"));
  QCOMPARE(form.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), kDefaultCoefficients);
}

// ---------------------------------------------------------------------------------------------
// The drawing mode and the picture view

namespace {

// A plan of one-pixel walls drawn anti-aliased: grey where a wall falls between two rows.
Picture GreyPlan() {
  Picture picture(240, 180);
  for (int x = 20; x <= 220; ++x) {
    for (int y : {20, 160}) picture.At(x, y) = RgbColour(60, 60, 60);
    picture.At(x, 90 + (x - 20) / 8) = RgbColour(110, 110, 110);
  }
  for (int y = 20; y <= 160; ++y) {
    for (int x : {20, 220}) picture.At(x, y) = RgbColour(60, 60, 60);
  }
  return picture;
}

int GreenPixels(const QImage& image) {
  int green = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) green += image.pixel(x, y) == qRgb(0, 255, 0);
  }
  return green;
}

}  // namespace

// The window's drawing mode runs what razpoznaj --drawing runs: the same lists, the refined
// segments in the segment list.
void WindowTest::drawingModeListsAsTheCommandLine_data() {
  QTest::addColumn<QString>("file");  // a bench picture, or "grey" for GreyPlan()
  QTest::newRow("floor plan") << "e_floorplan.bmp";
  QTest::newRow("cross") << "b_cross.bmp";
  QTest::newRow("eight") << "c_eight.bmp";
  QTest::newRow("anti-aliased plan") << "grey";
}

void WindowTest::drawingModeListsAsTheCommandLine() {
  QFETCH(QString, file);
  QTemporaryDir dir;
  const QString path = file == "grey" ? WriteBmp(dir, "grey.bmp", GreyPlan())
                                      : QStringLiteral(DALJICE_BENCH_PICTURES "/") + file;
  Window window;
  QTest::keyClick(&window.form, Qt::Key_R, Qt::ControlModifier);
  QVERIFY(window.form.drawingMode());
  window.Open(path);
  window.Click("Button1");
  QVERIFY(window.dialogs->errors.empty());
  const QString lists = window.Memo("Memo1") + window.Memo("Memo2");
  QVERIFY(window.Memo("Memo2").count(u'\n') >= 2);
  QCOMPARE(lists, Razpoznaj({"--drawing", path}));
  // A second run after a reload gives the same.
  window.Click("Button3");
  window.Click("Button1");
  QCOMPARE(window.Memo("Memo1") + window.Memo("Memo2"), lists);
}

void WindowTest::drawingModeTogglesThePreset() {
  Window window;
  auto* angleFactor = window.Find<QLineEdit>("Edit1");
  auto* minLength = window.Find<QLineEdit>("Edit6");
  QCOMPARE(window.form.statusHint(), QString());
  QVERIFY(!window.form.viewShown());
  window.form.SetDrawingMode(true);
  // The stroke engine reads the shortest segment alone: the other five are off, saying why, and
  // keep their texts.
  for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"}) {
    auto* field = window.Find<QLineEdit>(name);
    QVERIFY2(!field->isEnabled(), name);
    QVERIFY2(field->toolTip().startsWith("Not read in the drawing mode"), name);
  }
  QCOMPARE(angleFactor->text(), QString("300"));
  QVERIFY(minLength->isEnabled());
  QVERIFY(window.form.statusHint().startsWith("Drawing mode"));
  QVERIFY(window.form.viewShown());
  minLength->setText("20");
  window.form.SetDrawingMode(false);
  QVERIFY(angleFactor->isEnabled());
  QCOMPARE(angleFactor->toolTip(), QString("Dopustni odklon od srednje vrednosti"));
  QCOMPARE(minLength->text(), QString("20"));
  QCOMPARE(window.form.statusHint(), QString());

  // With the pass engine asked for, the preset's field texts come and go; an edited one stays as
  // the user left it.
  StartOptions passes;
  passes.passes = 3;
  passes.given.passes = true;
  window.form.SetStartOptions(passes);
  window.form.SetDrawingMode(true);
  QVERIFY(angleFactor->isEnabled());
  QCOMPARE(angleFactor->text(), QString("50"));
  window.form.SetDrawingMode(false);
  QCOMPARE(angleFactor->text(), QString("300"));
  window.form.SetDrawingMode(true);
  angleFactor->setText("70");
  window.form.SetDrawingMode(false);
  QCOMPARE(angleFactor->text(), QString("70"));

  // Off during a run, as the buttons that would change what it reads.
  DuringRun check(window.form, [&] { QVERIFY(!window.form.findChild<QAction*>("DrawingMode")->isEnabled()); });
  window.Click("Button1");
  QVERIFY(check.ran);
  QVERIFY(window.form.findChild<QAction*>("DrawingMode")->isEnabled());
}

void WindowTest::drawingStartOptions_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("drawing");
  QTest::addColumn<QString>("angleFactor");  // Edit1 once the window started
  QTest::addColumn<QString>("minLength");    // Edit6
  QTest::addColumn<QString>("error");        // the start of the usage error; "" when it starts
  QTest::newRow("nothing") << QStringList{} << false << "300" << "10" << "";
  QTest::newRow("drawing") << QStringList{"--drawing"} << true << "300" << "10" << "";  // the stroke engine's
  QTest::newRow("drawing, passes") << QStringList{"--drawing", "--passes", "4"} << true << "50" << "10" << "";
  QTest::newRow("drawing, a setting given") << QStringList{"--drawing", "--angle-factor", "80", "--min-length=5"}
                                            << true << "80" << "5" << "";
  QTest::newRow("a setting alone") << QStringList{"--offset-factor", "-7"} << false << "300" << "10" << "";
  QTest::newRow("dark auto") << QStringList{"--dark", "auto"} << false << "300" << "10" << "";
  QTest::newRow("not a setting") << QStringList{"--min-length", "1.5"} << false << "" << ""
                                 << "Project1: --min-length must be a whole number\n";
  QTest::newRow("no passes") << QStringList{"--passes", "0"} << false << "" << ""
                             << "Project1: --passes must be a whole number of at least 1\n";
  QTest::newRow("dark neither") << QStringList{"--dark", "light"} << false << "" << ""
                                << "Project1: --dark must be a whole number from 0 to 255\n";
}

void WindowTest::drawingStartOptions() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, drawing);
  QFETCH(QString, angleFactor);
  QFETCH(QString, minLength);
  QFETCH(QString, error);
  const auto read = ReadStartOptions(QStringList{"/usr/bin/Project1"} + arguments);
  if (!error.isEmpty()) {
    QVERIFY(std::holds_alternative<StartExit>(read));
    QCOMPARE(std::get<StartExit>(read).status, 2);
    QVERIFY2(std::get<StartExit>(read).text.startsWith(error), qPrintable(std::get<StartExit>(read).text));
    return;
  }
  QVERIFY(std::holds_alternative<StartOptions>(read));
  auto* dialogs = new FakeDialogs;
  TForm1 form{std::unique_ptr<WindowDialogs>(dialogs)};
  StartWindow(form, std::get<StartOptions>(read));
  QCOMPARE(form.drawingMode(), drawing);
  QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), angleFactor);
  QCOMPARE(form.findChild<QLineEdit*>("Edit6")->text(), minLength);
  QCOMPARE(form.windowTitle(), QString("Form1"));
  QCOMPARE(form.viewShown(), drawing);  // nothing new shows unless asked for
}

// Ctrl+L shows the last run's found segments over the picture it ran on, as razpoznaj --overlay
// draws them, and the painted marks again.
void WindowTest::foundSegmentsOverThePicture() {
  QTemporaryDir dir;
  const Picture crossing = CrossingPicture();
  const QString file = WriteBmp(dir, "crossing.bmp", crossing);
  Window window;
  window.Open(file);
  window.Click("Button1");
  auto* view = window.Find<PictureView>("Image1");
  QVERIFY(!window.form.viewShown());
  QTest::keyClick(&window.form, Qt::Key_L, Qt::ControlModifier);
  QVERIFY(window.form.viewShown());
  QVERIFY(window.form.foundSegmentsShown());
  const QString overlay = dir.filePath("overlay.bmp");
  Razpoznaj({"--overlay", overlay, file});
  QCOMPARE(view->overlay(), Shown(LoadPicture(overlay.toStdString())));
  // Over the picture lightened, each found segment a line of its own colour, at least 2 px wide.
  const QImage over = view->grab().toImage();
  QCOMPARE(over.pixel(120, 100), kFoundColour.rgb());
  QCOMPARE(over.pixel(120, 50), qRgb(255, 255, 255));
  // The controls stay where they were; the picture sits where it sat.
  QCOMPARE(window.Find("Button1")->mapTo(&window.form, QPoint()), QPoint(184, 8));
  QCOMPARE(view->mapTo(&window.form, QPoint()), QPoint(288, 8));

  QTest::keyClick(&window.form, Qt::Key_L, Qt::ControlModifier);
  QVERIFY(!window.form.foundSegmentsShown());
  QCOMPARE(view->grab().toImage().pixel(120, 100), qRgb(255, 255, 0));  // a point's mark
  // A new picture has no found segments yet; the next run shows its own.
  QTest::keyClick(&window.form, Qt::Key_L, Qt::ControlModifier);
  window.Click("Button3");
  QVERIFY(view->overlay().isNull());
  window.Click("Button1");
  QVERIFY(window.form.foundSegmentsShown());
  QVERIFY(GreenPixels(view->overlay()) > 150);
}

// A drawing run shows what it found at every zoom: fitted on open, the strokes over the lightened
// picture and in the marks view, a segment clicked in the list shown apart, the picture's name in
// the title, and the counters whole.
void WindowTest::drawingRunShowsWhatItFound() {
  QTemporaryDir dir;
  Picture plan(1200, 900);
  for (int t = 0; t < 4; ++t) {  // walls 4 px thick
    for (int x = 100; x <= 1100; ++x) plan.At(x, 100 + t) = plan.At(x, 800 + t) = kBlack;
    for (int y = 100; y <= 803; ++y) plan.At(100 + t, y) = plan.At(1097 + t, y) = kBlack;
  }
  for (int x = 300; x <= 700; ++x) plan.At(x, 400 + (x - 300) / 2) = kBlack;
  const QString file = WriteBmp(dir, "plan.bmp", plan);
  Window window;
  QTest::keyClick(&window.form, Qt::Key_R, Qt::ControlModifier);
  window.Open(file);
  auto* view = window.Find<PictureView>("Image1");
  auto* area = window.Find<QScrollArea>("PictureArea");
  QCoreApplication::processEvents();
  QVERIFY(view->width() <= area->viewport()->width() && view->height() <= area->viewport()->height());
  window.Click("Button1");
  QVERIFY(window.dialogs->errors.empty());
  QCOMPARE(window.form.windowTitle(), QString("Program - plan.bmp"));
  const int found = static_cast<int>(view->foundSegments().size());
  QVERIFY(found >= 5);
  QCOMPARE(window.Memo("Memo2").count(u'\n'), 2 * found);
  const auto foundPixels = [&] {
    const QImage shown = view->grab().toImage();
    int n = 0;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) n += shown.pixel(x, y) == kFoundColour.rgb();
    }
    return n;
  };
  // Fitted, a 1000 px wall is some 300 screen pixels: drawn 2 px wide, solid in its colour.
  QVERIFY2(foundPixels() > 4 * 250, qPrintable(QString::number(foundPixels())));
  QTest::keyClick(&window.form, Qt::Key_L, Qt::ControlModifier);  // the marks view
  QVERIFY(!window.form.foundSegmentsShown());
  QVERIFY2(foundPixels() > 4 * 250, "the stroke engine paints no marks: the marks view shows its strokes");
  QTest::keyClick(&window.form, Qt::Key_L, Qt::ControlModifier);
  for (int k = 0; k < 4; ++k) window.form.ZoomBy(1);  // about 4 x

  // The second segment's line clicked in the list: shown apart, and scrolled into view.
  auto* memo2 = window.Find<QPlainTextEdit>("Memo2");
  QTextCursor cursor(memo2->document()->findBlockByNumber(3));
  memo2->setTextCursor(cursor);
  QCOMPARE(view->chosenSegment(), 1);
  const QRect place = view->SegmentRect(1);
  const QRect seen(-view->pos(), area->viewport()->size());
  QVERIFY2(seen.intersects(place), qPrintable(QString("%1,%2").arg(place.x()).arg(place.y())));

  // Ten digits of a counter stay in view, in front of the picture area.
  window.form.SetPairCounter("1487987627");
  window.form.PumpEvents();
  auto* label2 = window.Find<QLabel>("Label2");
  QCOMPARE(label2->text(), QString("1487987627"));
  QVERIFY(label2->width() >= label2->fontMetrics().horizontalAdvance("1487987627"));
  const QPoint lastDigit = label2->geometry().topRight() + QPoint(-1, label2->height() / 2);
  QCOMPARE(label2->parentWidget()->childAt(lastDigit), label2);
}

void WindowTest::zoomAndFitScrollThePictureAlone() {
  QTemporaryDir dir;
  Window window;
  const Picture large = WithBlackRow(2000, 1500, 700);
  window.Open(WriteBmp(dir, "large.bmp", large));
  window.form.ZoomToFit();
  auto* scroller = window.Find<QScrollArea>("ClientArea");
  auto* area = window.Find<QScrollArea>("PictureArea");
  auto* view = window.Find<PictureView>("Image1");
  // Fitted: the whole picture in the area, and nothing scrolls.
  QVERIFY(view->width() <= area->width() && view->height() <= area->height());
  QVERIFY(view->width() == area->width() || view->height() == area->height());
  QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
  QCOMPARE(scroller->verticalScrollBar()->maximum(), 0);
  QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
  // Averaged down, the one-pixel row still shows.
  const QImage fitted = view->grab().toImage();
  QVERIFY(qGray(fitted.pixel(fitted.width() / 2, static_cast<int>(700 * view->zoom()))) < 230);

  window.form.ZoomToActualSize();
  QCOMPARE(view->size(), QSize(2000, 1500));
  QVERIFY(area->horizontalScrollBar()->maximum() > 0);
  area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
  // Only the picture scrolls: the controls stay in view.
  QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
  QCOMPARE(window.Find("Memo2")->mapTo(&window.form, QPoint()), QPoint(8, 184));
  QTest::keyClick(&window.form, Qt::Key_Plus, Qt::ControlModifier);
  QCOMPARE(view->zoom(), 1.25);
  QTest::keyClick(&window.form, Qt::Key_Minus, Qt::ControlModifier);
  QTest::keyClick(&window.form, Qt::Key_Minus, Qt::ControlModifier);
  QCOMPARE(view->size(), QSize(1600, 1200));
  QTest::keyClick(&window.form, Qt::Key_0, Qt::ControlModifier);
  QVERIFY(view->width() <= area->width());
  // A fitted view follows the window.
  window.form.resize(1000, 700);
  QTRY_VERIFY(view->width() > 500);
  QVERIFY(view->width() <= area->width() && view->height() <= area->height());
}

void WindowTest::listsGrowWithTheWindow() {
  Window window;
  window.form.resize(702, 540);
  QTRY_COMPARE(window.Find("Memo1")->height() + window.Find("Memo2")->height(), 89 + 129 + 200);
  QCOMPARE(window.Find("Memo1")->geometry().bottom() + 8, window.Find("Memo2")->geometry().top());
  QCOMPARE(window.Find("Memo2")->mapTo(&window.form, QPoint(0, window.Find("Memo2")->height())).y(), 313 + 200);
  window.form.resize(702, 340);
  QTRY_COMPARE(window.Find("Memo2")->geometry(), QRect(8, 184, 177, 129));
  QCOMPARE(window.Find("Memo1")->geometry(), QRect(8, 88, 177, 89));
  QCOMPARE(window.Find<QScrollArea>("ClientArea")->verticalScrollBar()->maximum(), 0);
}

// A file dropped anywhere opens, on the picture and on a field alike, where the field would take
// the file's name as its text.
void WindowTest::droppedFileOpens() {
  QTemporaryDir dir;
  Window window;
  const Picture first = WithBlackRow(60, 40, 10), second = WithBlackRow(80, 30, 5);
  for (const auto& [target, picture] : {std::pair{"Edit1", first}, std::pair{"Image1", second}}) {
    const QString file = WriteBmp(dir, QString(target) + ".bmp", picture);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    data.setText(file);
    QWidget* widget = window.Find(target);
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    QTRY_COMPARE(window.form.picture(), picture);
  }
  QCOMPARE(window.Find<QLineEdit>("Edit1")->text(), QString("300"));
  QVERIFY(window.dialogs->errors.empty());
  // Osvezi reloads the dropped file.
  WriteBmp(dir, "Image1.bmp", Blank(7, 5));
  window.Click("Button3");
  QCOMPARE(window.form.picture(), Blank(7, 5));
  // A scan opens as well, read by what it holds: a JPEG and a TIFF, the JPEG named .bmp.
  const QString scans = QStringLiteral(DALJICE_TEST_DATA "/scans/");
  for (const auto& [source, name] : {std::pair{"baseline.jpg", "photo.bmp"}, std::pair{"bilevel-g4.tif", "scan.tif"}}) {
    QFile::copy(scans + source, dir.filePath(name));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.filePath(name))});
    QWidget* widget = window.Find("Image1");
    QDragEnterEvent enter(widget->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(widget->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    const QString reference = scans + QString(source).section('.', 0, 0) + ".png";
    QTRY_COMPARE(window.form.picture(), DecodePng(testing_files::ReadFileBytes(reference.toStdString())));
    QVERIFY2(window.dialogs->errors.empty(), name);
  }
  QVERIFY(window.dialogs->errors.empty());
}

// A run that found little says why in the status bar and which mode leads on; no box stops the
// user.
void WindowTest::hintInTheStatus() {
  QTemporaryDir dir;
  Window window;
  window.Open(WriteBmp(dir, "grey.bmp", GreyPlan()));
  window.Click("Button1");
  QVERIFY(window.dialogs->errors.empty());
  QVERIFY2(window.form.statusHint().contains("no pixel is exactly black;"), qPrintable(window.form.statusHint()));
  QVERIFY(window.form.statusHint().contains("try the drawing mode (Ctrl+R)"));
  QVERIFY(window.Find("StatusBar1Hint")->isVisible());
  QTest::keyClick(&window.form, Qt::Key_R, Qt::ControlModifier);
  window.Click("Button3");
  window.Click("Button1");
  QCOMPARE(window.form.statusHint(), QString("Drawing mode (Ctrl+R turns it off)"));
  // The setting that stopped a run is named by its field's label.
  QTest::keyClick(&window.form, Qt::Key_R, Qt::ControlModifier);
  window.Find<QLineEdit>("Edit1")->setText("100000");
  window.Open(WriteBmp(dir, "default.bmp", DefaultPicture()));
  window.Click("Button1");
  QVERIFY2(window.form.statusHint().endsWith("try a lower \"Faktor kot (%)\""), qPrintable(window.form.statusHint()));
}

}  // namespace daljice

QTEST_MAIN(daljice::WindowTest)
#include "WindowTest.moc"
