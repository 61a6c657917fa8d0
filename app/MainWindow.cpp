#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "files/FileActions.h"
#include "app/PictureView.h"
#include "app/Start.h"
#include "app/WindowFont.h"
#include "drawing/Drawing.h"
#include "drawing/DrawingPreset.h"
#include "drawing/DxfText.h"
#include "drawing/Hints.h"
#include "drawing/SegmentLines.h"
#include "drawing/SvgText.h"
#include "drawing/VectorDrawing.h"
#include "files/PngFile.h"
#include "recognition/PointMask.h"
#include "recognition/RecognitionRun.h"

namespace daljice {
namespace {

constexpr QPoint kOuterPosition{52, 108};
constexpr QSize kClientSize{702, 340};
constexpr int kStatusBarHeight = 19;
constexpr QPoint kImagePosition{288, 8};
// The picture view: its area's margin to the window's right and bottom edges, the least it keeps
// when the window is made small, and the zoom's step and range.
constexpr int kAreaMargin = 8;
constexpr QSize kLeastArea{160, 120};
constexpr double kZoomStep = 1.25;
constexpr double kLeastZoom = 1.0 / 32, kMostZoom = 32;
// The lists' places in the window's first size; they take the height it gains, half each.
constexpr QRect kMemo1Place{8, 88, 177, 89};
constexpr QRect kMemo2Place{8, 184, 177, 129};

const QString kViewHint = QStringLiteral(
    "Rasterska slika\n"
    "Right button: the picture's menu. Ctrl+R drawing mode, Ctrl+L found segments or painted marks,\n"
    "Ctrl++ / Ctrl+- zoom, Ctrl+0 fit to the window, Ctrl+1 actual size; drop a picture file to open it.");

// The stroke engine reads one of the six settings, the shortest segment; the others are the
// pass engine's, and are off while it runs, saying why.
const QString kUnreadFieldHint = QStringLiteral(
    "Not read in the drawing mode: its stroke engine finds strokes, not peaks of pairs; the shortest segment "
    "(Toleranca dolzine) is its one setting. Ctrl+R turns the mode off.");

const QString kSaveListsHint = QStringLiteral("Shrani rezultate a-b.txt in koordinate.txt");
const QString kSaveDrawingsHint = QStringLiteral(
    "Shrani rezultate a-b.txt in koordinate.txt, with the found segments as segments.svg, segments.dxf "
    "and overlay.png");

// The one local file a drag carries, or "" when it carries anything else.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().first();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

struct StatusPanel {
  int width;
  const char* text;
};
// The institution, the course with its school year, the author.
constexpr StatusPanel kStatusPanels[] = {
    {300, "Daljice project"},
    {300, "Line segment recognition 2026/27"},
    {100, "Daljice"},
};

// Where each setting's field and the label over it sit; texts and hints come from kSettings.
struct FieldPlace {
  Setting setting;
  QPoint field;
  QPoint label;
};
constexpr QSize kFieldSize{73, 21};
constexpr FieldPlace kFieldPlaces[] = {
    {Setting::AngleFactor, {192, 88}, {192, 72}},      {Setting::OffsetFactor, {192, 128}, {192, 112}},
    {Setting::AngleTolerance, {192, 168}, {192, 152}}, {Setting::OffsetTolerance, {192, 208}, {192, 192}},
    {Setting::SearchWidth, {192, 248}, {192, 232}},    {Setting::MinLength, {192, 288}, {192, 272}},
};

QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Labels size themselves to their caption, now and whenever it changes.
QLabel* AddLabel(QWidget* parent, std::string_view name, QPoint at, std::string_view caption) {
  auto* label = new QLabel(FromView(caption), parent);
  label->setObjectName(FromView(name));
  label->move(at);
  label->adjustSize();
  return label;
}

QPushButton* AddButton(QWidget* parent, const char* name, QPoint at, const char* caption, const char* hint) {
  auto* button = new QPushButton(QString::fromLatin1(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(QRect(at, QSize(75, 25)));
  button->setToolTip(QString::fromLatin1(hint));
  return button;
}

QPlainTextEdit* AddMemo(QWidget* parent, const char* name, QRect place, const char* hint) {
  auto* memo = new QPlainTextEdit(parent);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setGeometry(place);
  memo->setToolTip(QString::fromLatin1(hint));
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab walks the focus order, as in the fields, rather than typing a tab into the list.
  memo->setTabChangesFocus(true);
  return memo;
}

// A list holds its lines the way a multi-line edit control counts them: the text split at its
// line breaks, where a break at the very end opens no further line. So an empty list has no line,
// the text "\n" is one empty line (the segment list at start), and every line the run appends ends
// with a break. Text the user typed is saved as it stands, a last line without a break included.
std::vector<std::string> MemoLines(const QPlainTextEdit& memo) {
  QStringList parts = memo.toPlainText().split(u'\n');
  if (parts.back().isEmpty()) parts.removeLast();
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(parts.size()));
  for (const QString& part : parts) lines.push_back(part.toStdString());
  return lines;
}

// Appends `lines`, each ending in a break.
void AppendMemoLines(QPlainTextEdit& memo, const QString& lines) {
  QTextDocument* document = memo.document();
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  // A last line typed without a break gets one first, so the new line does not join it.
  const bool lastLineOpen = !document->lastBlock().text().isEmpty();
  cursor.insertText((lastLineOpen ? QStringLiteral("\n") : QString()) + lines);
}

}  // namespace

TForm1::TForm1(std::unique_ptr<WindowDialogs> dialogs)
    : dialogs_(std::move(dialogs)), tables_(std::make_unique<WorkingTables>()), picture_(DefaultPicture()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Form1"));
  caption_.text = "Form1";
  setFont(WindowFont());
  BuildControls();
  BuildActions();
  if (!dialogs_) dialogs_ = std::make_unique<QtDialogs>(this);
  move(kOuterPosition);
  resize(kClientSize);
}

TForm1::~TForm1() = default;

void TForm1::BuildControls() {
  scroller_ = new QScrollArea(this);
  scroller_->setObjectName(QStringLiteral("ClientArea"));
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setFocusPolicy(Qt::NoFocus);
  scroller_->setWidgetResizable(true);
  client_ = new QWidget;
  client_->setObjectName(QStringLiteral("ClientAreaContents"));
  // In place before the controls are made, so the labels size themselves in the window's font.
  scroller_->setWidget(client_);

  image1_ = new PictureView(client_);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->move(kImagePosition);
  image1_->setToolTip(QStringLiteral("Rasterska slika"));
  image1_->ShowPicture(picture_);

  label1_ = AddLabel(client_, "Label1", {232, 40}, "0");
  // Whole values assigned: GCC 12 warns (-Wrestrict, wrongly) of a literal copied into the string.
  label1Text_ = {.text = "0"};
  label2_ = AddLabel(client_, "Label2", {232, 56}, "Label2");
  label2Text_ = {.text = "Label2"};
  // The counters repaint at nearly every pump; opaque, they repaint without the area beneath.
  for (QLabel* counter : {label1_, label2_}) counter->setAutoFillBackground(true);
  for (const FieldPlace& place : kFieldPlaces) {
    const SettingInfo& info = InfoOf(place.setting);
    AddLabel(client_, info.labelName, place.label, info.label);
  }
  AddLabel(client_, "Label9", {152, 40}, "Stevilo tock:");
  AddLabel(client_, "Label10", {152, 56}, "St. kombinacij:");

  button1_ = AddButton(client_, "Button1", {184, 8}, "Razpoznaj", "Razpoznavanje daljice in zapis rezultata");
  memo1_ = AddMemo(client_, "Memo1", kMemo1Place, "Izpis koeficienta a in b");
  button2_ = AddButton(client_, "Button2", {8, 8}, "Odpri", "Izbira rasterske slike");
  for (const FieldPlace& place : kFieldPlaces) {
    const SettingInfo& info = InfoOf(place.setting);
    auto* field = new QLineEdit(FromView(info.defaultText), client_);
    field->setObjectName(FromView(info.field));
    field->setGeometry(QRect(place.field, kFieldSize));
    field->setToolTip(FromView(info.hint));
    fields_[static_cast<std::size_t>(place.setting)] = field;
  }
  memo2_ = AddMemo(client_, "Memo2", kMemo2Place, "Izpis zacetka in konca daljice");
  memo2_->setPlainText(QStringLiteral("\n"));  // one empty line
  button3_ = AddButton(client_, "Button3", {96, 8}, "Osvezi", "Osvezitev slike");

  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar1"));
  status->setSizeGripEnabled(false);
  status->setFixedHeight(kStatusBarHeight);
  int left = 0;
  for (std::size_t i = 0; i < std::size(kStatusPanels); ++i) {
    // Placed by hand rather than added to the bar's layout, which would put gaps between them and
    // push the last one past the window's edge.
    auto* panel = new QLabel(QString::fromLatin1(kStatusPanels[i].text), status);
    panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(left, 0, kStatusPanels[i].width, kStatusBarHeight);
    left += kStatusPanels[i].width;
  }
  // The drawing mode and the hints, over the first two panels; hidden while there is neither.
  statusHint_ = new QLabel(status);
  statusHint_->setObjectName(QStringLiteral("StatusBar1Hint"));
  statusHint_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  statusHint_->setIndent(4);
  statusHint_->setAutoFillBackground(true);  // over the panels it hides
  statusHint_->setGeometry(0, 0, kStatusPanels[0].width + kStatusPanels[1].width, kStatusBarHeight);
  statusHint_->hide();
  setStatusBar(status);

  button4_ = AddButton(client_, "Button4", {8, 40}, "Shrani", "");
  button4_->setToolTip(kSaveListsHint);

  setCentralWidget(scroller_);
  FitScrolledArea();

  QWidget* const focusOrder[] = {button1_,    memo1_,     button2_,   fields_[0], fields_[1],
                                 fields_[2],  fields_[3], fields_[4], memo2_,     fields_[5],
                                 button3_,    status,     button4_};
  for (std::size_t i = 1; i < std::size(focusOrder); ++i) setTabOrder(focusOrder[i - 1], focusOrder[i]);
  button1_->setFocus();

  connect(button1_, &QPushButton::clicked, this, [this] { Act([this] { Button1Click(); }); });
  connect(button2_, &QPushButton::clicked, this, [this] { Act([this] { Button2Click(); }); });
  connect(button3_, &QPushButton::clicked, this, [this] { Act([this] { Button3Click(); }); });
  connect(button4_, &QPushButton::clicked, this, [this] { Act([this] { Button4Click(); }); });
  // A segment clicked in the list is shown apart in the picture: its two lines are one segment.
  connect(memo2_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (!running_ && found_) ChooseListedSegment(memo2_->textCursor().blockNumber() / 2);
  });
}

void TForm1::FitScrolledArea() {
  QRect reach;
  for (QObject* child : client_->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // The picture area takes what the window gives it, down to its least size.
    if (widget == pictureArea_ && widget != nullptr) {
      reach |= QRect(kImagePosition, kLeastArea + QSize(kAreaMargin, kAreaMargin));
    } else if (widget != nullptr) {
      reach |= widget->geometry();
    }
  }
  // The scroll area stretches the controls' area over its viewport, but never below this, so only
  // a picture reaching past the window brings scroll bars.
  client_->setMinimumSize(reach.right() + 1, reach.bottom() + 1);
  // A smaller minimum does not resize the area by itself; have the scroll bars recomputed now.
  QEvent request(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(scroller_, &request);
}

// ---------------------------------------------------------------------------------------------
// The buttons

void TForm1::Act(const std::function<void()>& action) {
  QString message;
  bool failed = false;
  try {
    action();
  } catch (const std::bad_alloc&) {
    failed = true;
    message = QStringLiteral("Out of memory");
  } catch (const std::exception& error) {
    failed = true;
    message = QString::fromUtf8(error.what());
  }
  if (failed) {
    dialogs_->ShowError(ApplicationTitle(QCoreApplication::applicationFilePath()), ErrorBoxText(message));
  }
  // A close asked for during a run waited for the run to leave the stack.
  if (closeRequested_ && !running_) {
    closeRequested_ = false;
    close();
  }
}

void TForm1::Button1Click() {
  // Razpoznaj, Odpri and Osvezi stay off until the run ends, however it ends: a nested run would
  // share its tables, and a picture swapped in by a load would change under the stage reading it.
  // The end of a run also shows its final state, since no pump follows the last stage.
  struct RunScope {
    explicit RunScope(TForm1& form) : form(form) {
      form.closeRequested_ = false;
      form.stopRequested_ = false;
      form.stopped_ = false;
      form.pumpClock_.invalidate();
      form.SetRunning(true);
    }
    ~RunScope() {
      form.ApplyDisplay();
      form.SetRunning(false);
    }
    TForm1& form;
  } scope(*this);
  try {
    Run();
  } catch (const RunCancelled&) {
    // The window is closing, or the user stopped the run (Esc): it ends without a message. A
    // stopped run's half-made lists and marks would pass for a result; the picture stays.
    if (!closeRequested_) {
      ClearLists();
      surface_.TakeDamage();
      image1_->ShowPicture(picture_);  // as it was before the run (Run)
      stopped_ = true;
      UpdateStatus();
    }
  }
}

void TForm1::Button2Click() {
  const std::optional<QString> name = dialogs_->AskOpenFile(openFileName_);
  if (!name) return;
  Open(*name);
}

void TForm1::OpenFile(const QString& name) {
  if (!running_) Act([this, &name] { Open(name); });
}

void TForm1::Open(const QString& name) {
  openFileName_ = name;
  LoadFile(openFileName_);
}

void TForm1::Button3Click() { LoadFile(openFileName_); }

void TForm1::Button4Click() {
  const std::optional<QString> name = dialogs_->AskSaveFile(saveFileName_);
  if (!name) return;
  saveFileName_ = *name;
  const std::string folder = FolderOfConfirmedName(QFile::encodeName(*name).toStdString());
  std::vector<std::pair<std::string_view, std::string>> drawings;
  if (SavesDrawings()) {
    VectorDrawing drawing = MakeVectorDrawing(found_->input.Width(), found_->input.Height(), found_->result);
    // In the drawing mode the result is the stroke engine's, as razpoznaj --drawing writes it.
    if (drawingMode_) AddStrokes(drawing, found_->widths, found_->input);
    const std::vector<std::uint8_t> png = EncodePng(found_->Overlay());
    drawings = {{kSegmentsSvgName, SvgText(drawing)},
                {kSegmentsDxfName, DxfText(drawing)},
                {kOverlayPngName, std::string(png.begin(), png.end())}};
  }
  SaveResultsToFolder(folder, MemoLines(*memo1_), MemoLines(*memo2_));
  // The folder ends in "/" or is "", the current one.
  for (const auto& [fileName, bytes] : drawings) WriteFileAtomically(folder + std::string(fileName), bytes);
}

bool TForm1::SavesDrawings() const { return found_ && (drawingMode_ || foundAction_->isChecked()); }

void TForm1::UpdateSaveHint() { button4_->setToolTip(SavesDrawings() ? kSaveDrawingsHint : kSaveListsHint); }

void TForm1::LoadFile(const QString& name) {
  Picture loaded = LoadPicture(QFile::encodeName(name).toStdString());
  image1_->ShowPicture(loaded);  // changes nothing when it throws
  picture_ = std::move(loaded);
  surface_.TakeDamage();  // the marks went with the old picture
  found_.reset();
  FitScrolledArea();
  // A picture larger than the room beside the controls opens fitted, in every mode: shown at its
  // size it would show its top-left corner only. Ctrl+1 shows it at its size.
  const QSize room(width() - kImagePosition.x() - kAreaMargin,
                   height() - kStatusBarHeight - kImagePosition.y() - kAreaMargin);
  if (picture_.Width() > room.width() || picture_.Height() > room.height()) {
    ShowView();
    fitting_ = true;
  }
  RefreshView();
  ShowTitle();
}

void TForm1::SetRunning(bool running) {
  running_ = running;
  // Disabling the focused button moves the focus on; give it back when the run is over, unless
  // the user has put it somewhere else meanwhile.
  if (running) focusBeforeRun_ = QApplication::focusWidget();
  // Shrani too: the lists are half-made while the run goes.
  for (QPushButton* button : {button1_, button2_, button3_, button4_}) button->setEnabled(!running);
  drawingAction_->setEnabled(!running);
  stopAction_->setEnabled(running);
  if (running) {
    focusMovedTo_ = QApplication::focusWidget();
  } else if (focusBeforeRun_ && focusBeforeRun_ != focusMovedTo_ &&
             QApplication::focusWidget() == focusMovedTo_) {
    focusBeforeRun_->setFocus();
  }
}

// ---------------------------------------------------------------------------------------------
// The front end of the run

std::string TForm1::FieldText(Setting setting) {
  return fields_[static_cast<std::size_t>(setting)]->text().toStdString();
}

void TForm1::SetCaption(std::string_view text) { caption_.Set(text); }
void TForm1::SetPointCounter(std::string_view text) { label1Text_.Set(text); }
void TForm1::SetPairCounter(std::string_view text) { label2Text_.Set(text); }

void TForm1::ClearLists() {
  memo1Lines_.clear();
  memo2Lines_.clear();
  memo1_->clear();
  memo2_->clear();
}

// Kept until the pump: each insertion lays the list out again, which for the hundreds of lines of
// a drawing cost as much as the run.
void TForm1::AppendCoefficientLine(std::string_view line) { memo1Lines_ += FromView(line) + u'\n'; }
void TForm1::AppendSegmentLine(std::string_view line) { memo2Lines_ += FromView(line) + u'\n'; }

void TForm1::PumpEvents() {
  // Handling events costs some 20 us a pump, mostly the counters' repaint, which at the fixed
  // points of a short run doubles its time. So events are handled at most once a frame: a pump
  // within a frame of the last handled one returns at once, as with nothing pending, and nothing
  // the user sees or does waits longer than a frame. The first pump of a run is always handled.
  if (pumpClock_.isValid() && pumpClock_.elapsed() < pumpFrameMs_) return;
  ApplyDisplay();
  QCoreApplication::processEvents();
  pumpClock_.start();
  if (closeRequested_ || stopRequested_) throw RunCancelled{};
}

void TForm1::ApplyDisplay() {
  for (auto [lines, memo] : {std::pair{&memo1Lines_, memo1_}, std::pair{&memo2Lines_, memo2_}}) {
    if (lines->isEmpty()) continue;
    AppendMemoLines(*memo, *lines);
    lines->clear();
  }
  if (caption_.changed) {
    ShowTitle();
    caption_.changed = false;
  }
  for (auto [pending, label] : {std::pair{&label1Text_, label1_}, std::pair{&label2Text_, label2_}}) {
    if (!pending->changed) continue;
    const QString text = QString::fromStdString(pending->text);
    // The counters change at nearly every pump, mostly keeping their width (digits share one
    // advance); measuring the whole label again is then wasted.
    const bool sameWidth = label->fontMetrics().horizontalAdvance(text) ==
                           label->fontMetrics().horizontalAdvance(label->text());
    label->setText(text);
    if (!sameWidth) label->adjustSize();
    pending->changed = false;
  }
  image1_->ShowDamage(picture_, surface_.TakeDamage());
}

void TForm1::ShowTitle() {
  QString title = QString::fromStdString(caption_.text);
  // The drawing mode names the picture beside the run's caption.
  if (drawingMode_ && !openFileName_.isEmpty()) title += QStringLiteral(" - ") + QFileInfo(openFileName_).fileName();
  setWindowTitle(title);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (running_) {
    closeRequested_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}


// ---------------------------------------------------------------------------------------------
// The drawing mode

void TForm1::SetStartOptions(const StartOptions& options) {
  choices_ = options.Choices();
  given_ = options.given;
  for (const SettingInfo& info : kSettings) {
    const auto i = static_cast<std::size_t>(info.setting);
    if (options.settings[i].isNull()) continue;
    fields_[i]->setText(options.settings[i]);
    settingGiven_[i] = true;
  }
  if (options.drawing) SetDrawingMode(true);
}

DrawingChoices TForm1::Choices() const { return drawingMode_ ? WithDrawingPreset(choices_, given_) : choices_; }

void TForm1::SetDrawingMode(bool on) {
  drawingAction_->setChecked(on);
  if (on == drawingMode_) return;
  drawingMode_ = on;
  const bool strokes = WithDrawingPreset(choices_, given_).strokes;
  for (const SettingInfo& info : kSettings) {
    if (info.setting == Setting::MinLength) continue;
    QLineEdit* field = fields_[static_cast<std::size_t>(info.setting)];
    field->setEnabled(!(on && strokes));
    field->setToolTip(on && strokes ? kUnreadFieldHint : FromView(info.hint));
  }
  // The preset's field texts, as razpoznaj --drawing sets them for the pass engine; a text given
  // at start stays, and one edited while the mode was on is the user's. The stroke engine reads
  // none of them.
  for (const PresetSetting& preset : DrawingPreset().settings) {
    if (strokes) break;
    const auto i = static_cast<std::size_t>(preset.setting);
    if (settingGiven_[i]) continue;
    QLineEdit* field = fields_[i];
    if (on) {
      textsBeforePreset_[i] = field->text();
      field->setText(QString::fromLatin1(preset.text));
    } else {
      if (field->text() == QLatin1String(preset.text)) field->setText(textsBeforePreset_[i]);
      textsBeforePreset_[i] = QString();
    }
  }
  hint_.clear();
  if (on) {
    ShowFoundSegments(true);
    ZoomToFit();
  }
  UpdateStatus();
  UpdateSaveHint();
  ShowTitle();
}

void TForm1::Run() {
  const DrawingChoices choices = Choices();
  listed_.clear();
  found_.reset();
  UpdateSaveHint();
  hint_.clear();
  UpdateStatus();
  // The painted marks are what a run shows as it goes; the found segments come back at its end.
  image1_->ShowOverlay(false);
  image1_->SetFoundSegments({}, false);
  FoundSegments found{picture_, {}, {}, {}, {}, choices.RunsPasses(), {}};
  // A run that does not finish (stopped, or failed) leaves the picture as it was before it, not
  // with its half-made marks.
  struct PictureKeeper {
    Picture& picture;
    Picture& before;
    bool finished = false;
    ~PictureKeeper() {
      if (!finished) picture = std::move(before);
    }
  } keeper{picture_, found.input};
  const long long darkPixels = CountDarkerThan(picture_, kHintDarkness);
  const DrawingOptions options = DrawingOptionsFor(choices, picture_, runOptions_);
  long long points = 0;
  if (choices.RunsPasses()) {
    DrawingResult result;
    DrawingRun(*this, *tables_, options, result);
    // The counters as the last pass left them count what no pass explained; the run's own are
    // the points of the picture and the pairs of all passes.
    SetPointCounter(IntText(result.points));
    SetPairCounter(IntText(result.pairs));
    if (choices.refine) {
      // The refined segments in place of the traced ends, as razpoznaj lists them.
      QString text;
      for (const std::string& line : SegmentListLines(result.refined)) text += QString::fromStdString(line) + u'\n';
      memo2Lines_.clear();
      memo2_->setPlainText(text);
    }
    found.refined = std::move(result.refined);
    found.widths = std::move(result.widths);
    // Under the preset the refined segments are the result, as razpoznaj --drawing gives them.
    if (drawingMode_) {
      found.result = found.refined;
    } else {
      for (const DrawnSegment& s : result.segments) found.result.push_back(RealSegmentOf(s.raw));
    }
    points = result.points;
  } else {
    RecognitionRun(*this, *tables_, options.run);
    found.lines = OverlayLinesOf(*tables_);
    found.listed = listed_;
    for (const Segment& s : listed_) found.result.push_back(RealSegmentOf(s));
    points = tables_->points.Count();
  }
  std::vector<QLineF> lines;
  for (const RealSegment& s : found.result) lines.emplace_back(s.x0, s.y0, s.x1, s.y1);
  // The stroke engine paints no marks: the marks view shows the strokes it found instead.
  image1_->SetFoundSegments(std::move(lines), choices.strokes && choices.RunsPasses());
  keeper.finished = true;
  found_ = std::move(found);

  const HintWords words{drawingMode_ ? "" : "the drawing mode (Ctrl+R)", "", true};
  std::vector<std::string> hints = {NoPointHint(options.run.points, points, darkPixels, words),
                                    NoResultHint(*this, static_cast<long long>(listed_.size()), *tables_, words)};
  if (!choices.RunsPasses()) {
    const int n = tables_->points.Count();
    const std::span<const Point> all(n > 0 ? &tables_->points[1] : nullptr, static_cast<std::size_t>(n));
    hints.push_back(LittleInkHint(all, listed_, ReadIntSetting(FieldText(Setting::SearchWidth)), words));
  }
  QStringList shown;
  for (const std::string& hint : hints) {
    if (!hint.empty()) shown << QString::fromStdString(hint);
  }
  hint_ = shown.join(QStringLiteral("; "));
  UpdateStatus();
  RefreshView();
}

void TForm1::UpdateStatus() {
  QStringList parts;
  if (drawingMode_) parts << QStringLiteral("Drawing mode (Ctrl+R turns it off)");
  if (stopped_) parts << QStringLiteral("Run stopped");
  if (!hint_.isEmpty()) parts << QStringLiteral("Hint: ") + hint_;
  const QString text = parts.join(QStringLiteral(" | "));
  statusHint_->setText(text);
  statusHint_->setToolTip(text);
  statusHint_->setVisible(!text.isEmpty());
}

QString TForm1::statusHint() const { return statusHint_->isVisible() ? statusHint_->text() : QString(); }

// ---------------------------------------------------------------------------------------------
// The picture view

void TForm1::BuildActions() {
  const auto add = [this](const QString& text, const QList<QKeySequence>& keys) {
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    addAction(action);  // the shortcuts hold wherever the focus is in the window
    image1_->addAction(action);
    return action;
  };
  drawingAction_ = add(QStringLiteral("Drawing mode"), {QKeySequence(Qt::CTRL | Qt::Key_R)});
  drawingAction_->setObjectName(QStringLiteral("DrawingMode"));
  drawingAction_->setCheckable(true);
  connect(drawingAction_, &QAction::triggered, this, [this](bool on) { Act([this, on] { SetDrawingMode(on); }); });
  foundAction_ = add(QStringLiteral("Found segments over the picture"), {QKeySequence(Qt::CTRL | Qt::Key_L)});
  foundAction_->setObjectName(QStringLiteral("FoundSegments"));
  foundAction_->setCheckable(true);
  connect(foundAction_, &QAction::triggered, this, [this](bool on) { Act([this, on] { ShowFoundSegments(on); }); });
  stopAction_ = add(QStringLiteral("Stop the run"), {QKeySequence(Qt::Key_Escape)});
  stopAction_->setObjectName(QStringLiteral("StopRun"));
  stopAction_->setEnabled(false);
  // The run sees the request at its next pump, within a frame.
  connect(stopAction_, &QAction::triggered, this, [this] { stopRequested_ = running_; });
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  image1_->addAction(separator);
  QAction* zoomIn = add(QStringLiteral("Zoom in"), {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  connect(zoomIn, &QAction::triggered, this, [this] { ZoomBy(1); });
  QAction* zoomOut = add(QStringLiteral("Zoom out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  connect(zoomOut, &QAction::triggered, this, [this] { ZoomBy(-1); });
  QAction* fit = add(QStringLiteral("Fit to window"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
  connect(fit, &QAction::triggered, this, [this] { ZoomToFit(); });
  QAction* actual = add(QStringLiteral("Actual size"), {QKeySequence(Qt::CTRL | Qt::Key_1)});
  connect(actual, &QAction::triggered, this, [this] { ZoomToActualSize(); });
  image1_->setContextMenuPolicy(Qt::ActionsContextMenu);

  setAcceptDrops(true);
  // The fields and lists take dropped text; a dropped file is the window's to open.
  for (QLineEdit* field : fields_) field->installEventFilter(this);
  for (QPlainTextEdit* memo : {memo1_, memo2_}) memo->viewport()->installEventFilter(this);
  scroller_->viewport()->installEventFilter(this);
}

void TForm1::ShowView() {
  if (pictureArea_ != nullptr) return;
  pictureArea_ = new QScrollArea(client_);
  pictureArea_->setObjectName(QStringLiteral("PictureArea"));
  pictureArea_->setFrameShape(QFrame::NoFrame);
  pictureArea_->setFocusPolicy(Qt::NoFocus);
  pictureArea_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pictureArea_->setWidget(image1_);
  pictureArea_->installEventFilter(this);
  pictureArea_->viewport()->installEventFilter(this);
  image1_->setToolTip(kViewHint);
  pictureArea_->show();
  // The counters reach past the picture's left edge at ten digits: they stay in front of it.
  label1_->raise();
  label2_->raise();
  LayOut();
  FitScrolledArea();
}

void TForm1::ShowFoundSegments(bool shown) {
  ShowView();
  foundAction_->setChecked(shown);
  if (shown && found_) image1_->SetOverlay(found_->Overlay());
  image1_->ShowOverlay(shown);
  UpdateSaveHint();
}

Picture TForm1::FoundSegments::Overlay() const {
  if (drawing && !widths.empty() && widths.size() == refined.size()) return DrawOverlay(input, refined, widths);
  return drawing ? DrawOverlay(input, {}, refined) : DrawOverlay(input, lines, listed);
}

bool TForm1::foundSegmentsShown() const { return image1_->overlayShown(); }

void TForm1::ChooseListedSegment(int index) {
  image1_->ChooseSegment(index);
  const QRect place = image1_->SegmentRect(image1_->chosenSegment());
  if (pictureArea_ != nullptr && !place.isEmpty()) {
    pictureArea_->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 20, place.height() / 2 + 20);
  }
}

void TForm1::RefreshView() {
  UpdateSaveHint();
  if (pictureArea_ == nullptr) return;
  if (foundAction_->isChecked() && found_) ShowFoundSegments(true);
  if (fitting_) ZoomToFit();
}

void TForm1::ApplyZoom(double zoom) {
  zoom = std::clamp(zoom, kLeastZoom, kMostZoom);
  QScrollBar* across = pictureArea_->horizontalScrollBar();
  QScrollBar* down = pictureArea_->verticalScrollBar();
  const QSize seen = pictureArea_->viewport()->size();
  // The picture point in the middle of the view stays there.
  const double old = image1_->zoom();
  const double x = (across->value() + seen.width() / 2.0) / old, y = (down->value() + seen.height() / 2.0) / old;
  image1_->SetZoom(zoom);
  across->setValue(static_cast<int>(std::lround(x * zoom - seen.width() / 2.0)));
  down->setValue(static_cast<int>(std::lround(y * zoom - seen.height() / 2.0)));
}

void TForm1::ZoomBy(int steps) {
  ShowView();
  fitting_ = false;
  ApplyZoom(image1_->zoom() * std::pow(kZoomStep, steps));
}

void TForm1::ZoomToFit() {
  ShowView();
  fitting_ = true;
  if (picture_.Width() <= 0 || picture_.Height() <= 0) return;
  const QSize room = pictureArea_->maximumViewportSize();
  ApplyZoom(std::min(static_cast<double>(room.width()) / picture_.Width(),
                     static_cast<double>(room.height()) / picture_.Height()));
}

void TForm1::ZoomToActualSize() {
  ShowView();
  fitting_ = false;
  ApplyZoom(1);
}

void TForm1::LayOut() {
  const QSize room = scroller_->viewport()->size();
  const int extra = std::max(0, room.height() - (kClientSize.height() - kStatusBarHeight));
  memo1_->setGeometry(kMemo1Place.adjusted(0, 0, 0, extra / 2));
  memo2_->setGeometry(kMemo2Place.translated(0, extra / 2).adjusted(0, 0, 0, extra - extra / 2));
  if (pictureArea_ != nullptr) {
    pictureArea_->setGeometry(QRect(kImagePosition, QSize(std::max(kLeastArea.width(), room.width() - kImagePosition.x() - kAreaMargin),
                                                          std::max(kLeastArea.height(), room.height() - kImagePosition.y() - kAreaMargin))));
  }
}

// ---------------------------------------------------------------------------------------------
// Dropped files, resizing, the wheel

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty() && !running_) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  // Opened from the event loop, so that the program the file came from is not kept waiting on an
  // error box.
  QTimer::singleShot(0, this, [this, file] { OpenFile(QDir::cleanPath(QFileInfo(file).absoluteFilePath())); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
      if (watched == scroller_->viewport() || watched == pictureArea_) break;
      if (auto* drag = static_cast<QDragMoveEvent*>(event); !DroppedFile(drag->mimeData()).isEmpty()) {
        if (!running_) drag->acceptProposedAction();
        return true;
      }
      break;
    case QEvent::Drop:
      if (watched == scroller_->viewport() || watched == pictureArea_) break;
      if (auto* drop = static_cast<QDropEvent*>(event); !DroppedFile(drop->mimeData()).isEmpty()) {
        dropEvent(drop);
        return true;
      }
      break;
    case QEvent::Resize:
      if (watched == scroller_->viewport()) {
        LayOut();
        FitScrolledArea();
      } else if (watched == pictureArea_ && fitting_) {
        ZoomToFit();
      }
      break;
    case QEvent::Wheel:
      if (pictureArea_ != nullptr && watched == pictureArea_->viewport()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
          const int steps = wheel->angleDelta().y() / 120;
          if (steps != 0) ZoomBy(steps);
          return true;
        }
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace daljice
