#pragma once
// TForm1: the program's one window, Form1. It shows the picture, the six setting fields, the two
// result lists and the two counters, and it is the front end of the recognition run
// (RunWindow). Each button's handler reads what it needs, calls the core and shows the result;
// errors of every action are shown in one place, in the error box.
//
// Controls carry their layout names as Qt object names (Image1, Label1..Label10, Button1..Button4,
// Memo1, Memo2, Edit1..Edit6, StatusBar1, OpenDialog1, SaveDialog1), positions in pixels at 96 dpi
// relative to the client area (702 x 340). Everything but the status bar sits in one scrolled
// area, so a picture larger than the window makes the window scroll instead of growing. A window
// made taller gives the two lists the height it gains.
//
// Asked for (the picture's menu, its shortcuts, or the start options), the window shows more: the
// picture view (the picture in a scrolled area of its own, PictureArea, filling the window's right
// part, so that the controls stay in view; zoom, fit to the window; the found segments over the
// picture, or the painted marks), and the drawing mode (each run is the drawing run under
// DrawingPreset(), as razpoznaj --drawing runs it; the view follows, fitted). The status bar
// then shows the mode and the hint of a run that found little, in StatusBar1Hint over the first
// two panels. A picture file dropped anywhere on the window opens as if chosen with Odpri.
//
// "Shrani" writes the two lists, and, once the found segments are asked for (the drawing mode or
// the found segments over the picture on) and a run has found them, the last run's segments
// beside them: kSegmentsSvgName and kSegmentsDxfName, as razpoznaj --svg and --dxf draw that
// picture's run in that mode (without the averaged lines, one DXF unit a pixel), and
// kOverlayPngName, the picture of the found segments as the view shows it. The lists are saved
// as a pair (SaveResultsToFolder), then each drawing atomically on its own; all are encoded
// before anything is written.
//
// Shortcuts: Ctrl+R the drawing mode, Ctrl+L found segments / painted marks, Ctrl++ (Ctrl+=) and
// Ctrl+- zoom, Ctrl+0 fit, Ctrl+1 the picture's own size.
//
// A run is synchronous and pumps events at the core's fixed points. Its display updates are only
// stored and applied at the pump: counters and caption when their text changed, the lines the
// lists gained, the picture only in the box painted since the last pump. While it goes,
// Razpoznaj, Odpri, Osvezi and Shrani are off; Esc (or "Stop the run" in the picture's menu)
// stops it at its next pump: the lists are emptied, the picture is as it was before the run, and
// the status bar says "Run stopped".
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/WindowDialogs.h"
#include "drawing/DrawingChoices.h"
#include "drawing/Overlay.h"
#include "recognition/RecognitionRun.h"
#include "recognition/RunWindow.h"
#include "recognition/Settings.h"
#include "recognition/Tables.h"
#include "surface/Picture.h"
#include "surface/PictureSurface.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace daljice {

inline constexpr std::string_view kSegmentsSvgName = "segments.svg";
inline constexpr std::string_view kSegmentsDxfName = "segments.dxf";
inline constexpr std::string_view kOverlayPngName = "overlay.png";

class PictureView;
struct StartOptions;

class TForm1 final : public QMainWindow, public RunWindow {
  Q_OBJECT

 public:
  // dialogs: the dialogs to ask through; Qt's own (QtDialogs) when none is given.
  explicit TForm1(std::unique_ptr<WindowDialogs> dialogs = nullptr);
  ~TForm1() override;

  // The shown picture, marks included.
  const Picture& picture() const { return picture_; }
  // A recognition run is under way ("Razpoznaj", "Odpri" and "Osvezi" are off).
  bool running() const { return running_; }
  // Opens a picture file as "Odpri" does once its dialog confirmed `name`: the name is kept for
  // "Osvezi" and offered by the next dialog, and a failure is shown in the error box. Ignored
  // during a run, when "Odpri" is off.
  void OpenFile(const QString& name);
  // The shortest time between two pumps that handle events (10 ms); 0 handles them at every pump,
  // which tests use to act at a chosen point of a run.
  void SetPumpFrame(qint64 milliseconds) { pumpFrameMs_ = milliseconds; }
  // Which pixels every later run takes as points (the default: exactly black ones).
  void SetPointRule(const PointRule& rule) { choices_.points = rule; }
  // The options of the command line: the point rule and drawing options of every run, the fields'
  // first texts, and the drawing mode when --drawing asks for it.
  void SetStartOptions(const StartOptions& options);

  // The drawing mode: on, each run is the drawing run under the preset (the preset's field texts
  // written into the fields, the earlier texts put back when it goes off, unless edited meanwhile),
  // and the picture view comes up fitted to the window.
  void SetDrawingMode(bool on);
  bool drawingMode() const { return drawingMode_; }
  // The picture view: the found segments of the last run over the picture it ran on (as
  // razpoznaj --overlay draws them), or the painted picture. Brings the view up.
  void ShowFoundSegments(bool shown);
  bool foundSegmentsShown() const;
  // Shows the listed segment `index` (from 0, in the segment list's order) apart in the picture,
  // scrolled into view; -1 none. A click in the segment list chooses the segment of its line.
  void ChooseListedSegment(int index);
  // Zoom by a step (a factor of 1.25 in or out, 1/32 to 32), to fit the picture in the view, or
  // to the picture's own size. Each brings the view up; fitting holds until the next zoom.
  void ZoomBy(int steps);
  void ZoomToFit();
  void ZoomToActualSize();
  // The picture view is up (asked for since the window opened).
  bool viewShown() const { return pictureArea_ != nullptr; }
  // The text in the status bar beside the fixed panels ("" when none is shown).
  QString statusHint() const;

  // RunWindow: the point counter is Label1, the pair counter Label2, the coefficient list Memo1
  // and the segment list Memo2.
  std::string FieldText(Setting setting) override;
  void SetCaption(std::string_view text) override;
  void SetPointCounter(std::string_view text) override;
  void SetPairCounter(std::string_view text) override;
  void ClearLists() override;
  void AppendCoefficientLine(std::string_view line) override;
  void AppendSegmentLine(std::string_view line) override;
  // Applies the stored display state, handles pending events, and throws RunCancelled when the
  // window was asked to close meanwhile.
  void PumpEvents() override;
  PictureSurface& Surface() override { return surface_; }
  void SegmentListed(const Segment& segment) override { listed_.push_back(segment); }

 protected:
  // During a run the close is deferred: the run stops at its next pump, then the window closes.
  void closeEvent(QCloseEvent* event) override;
  // A dropped picture file (one local file) opens; anything else dropped goes where it went.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A text shown in a widget, stored by the run and applied at the pump when it changed.
  struct PendingText {
    std::string text;
    bool changed = false;
    void Set(std::string_view value) {
      if (text == value) return;
      text = value;
      changed = true;
    }
  };

  // What the last run found, for the overlay: the picture it ran on, its averaged lines and
  // listed segments, or a drawing run's refined segments; and the segments of its result, as
  // razpoznaj's JSON and drawings give them (PictureRun::Segments), for the saved drawings.
  struct FoundSegments {
    Picture input;
    std::vector<OverlayLine> lines;
    std::vector<Segment> listed;
    std::vector<RealSegment> refined;
    std::vector<double> widths;  // the stroke engine's, one per refined segment; else empty
    bool drawing = false;
    std::vector<RealSegment> result;

    // The found segments over the input, as razpoznaj --overlay draws them.
    Picture Overlay() const;
  };

  void BuildControls();
  void BuildActions();
  void Button1Click();  // Razpoznaj
  void Button2Click();  // Odpri
  void Button3Click();  // Osvezi
  void Button4Click();  // Shrani
  // Runs a click's action and shows any error it raises; everything done before the error stays.
  void Act(const std::function<void()>& action);
  // Keeps `name` as the open dialog's confirmed name and loads it.
  void Open(const QString& name);
  void LoadFile(const QString& name);
  void ApplyDisplay();
  void SetRunning(bool running);
  // The scrolled area covers the controls and the picture view wherever it reaches.
  void FitScrolledArea();
  // The lists take the height the window has beyond its first, the picture area the rest.
  void LayOut();
  void ShowView();
  void ApplyZoom(double zoom);
  // After a run or a load: the overlay of what was found, and the fit.
  void RefreshView();
  void Run();
  void ShowHints(const std::vector<std::string>& hints);
  // The caption, and in the drawing mode the picture's name beside it.
  void ShowTitle();
  void UpdateStatus();
  // "Shrani" writes the drawings of the found segments too (see the head of this file).
  bool SavesDrawings() const;
  // Its hint names what it writes.
  void UpdateSaveHint();
  // The run's choices: those of the start, under the preset in the drawing mode.
  DrawingChoices Choices() const;

  std::unique_ptr<WindowDialogs> dialogs_;
  RunOptions runOptions_;
  DrawingChoices choices_;
  GivenChoices given_;
  bool drawingMode_ = false;
  std::array<QString, kSettingCount> textsBeforePreset_;  // null: the preset left the field alone
  std::array<bool, kSettingCount> settingGiven_{};  // by the start options
  std::vector<Segment> listed_;  // by the run under way
  std::optional<FoundSegments> found_;
  QString hint_;
  std::unique_ptr<WorkingTables> tables_;  // one for the life of the window, reused by every run
  Picture picture_;
  PictureSurface surface_{picture_};

  QScrollArea* scroller_ = nullptr;
  QScrollArea* pictureArea_ = nullptr;  // made when the view is first asked for
  QLabel* statusHint_ = nullptr;
  QAction* drawingAction_ = nullptr;
  QAction* foundAction_ = nullptr;
  QAction* stopAction_ = nullptr;  // Esc: enabled while a run goes
  bool fitting_ = false;
  QWidget* client_ = nullptr;
  PictureView* image1_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QPushButton* button3_ = nullptr;
  QPushButton* button4_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  QPlainTextEdit* memo2_ = nullptr;
  std::array<QLineEdit*, kSettingCount> fields_{};

  PendingText caption_, label1Text_, label2Text_;
  QString memo1Lines_, memo2Lines_;  // appended by the run since the last pump
  QString openFileName_;  // the open dialog's last confirmed name: what "Osvezi" reloads
  QString saveFileName_;
  bool running_ = false;
  bool closeRequested_ = false;
  bool stopRequested_ = false;  // by Esc or the picture's menu, during a run
  bool stopped_ = false;        // the last run was stopped: the status bar says so
  qint64 pumpFrameMs_ = 10;
  QElapsedTimer pumpClock_;  // since the last pump that handled events
  QPointer<QWidget> focusBeforeRun_, focusMovedTo_;
};

}  // namespace daljice
