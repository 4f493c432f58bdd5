// Texts painted ahead: the kept file read back as written and damaged lines passed over, a text
// painted ahead on a worker taken only for exactly its own key and with the same pixels as one
// painted in its frame, what is not taken let go, and the UI keeping the second scene's opening
// texts for the next start.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <SDL2/SDL_ttf.h>

#include "UiFixture.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextsAhead.h"
#include "platform/ui/internal/FontLibrary.h"
#include "platform/ui/internal/TextPainter.h"
#include "support/TempFolder.h"

namespace qb::uitest {
namespace {

namespace fs = std::filesystem;

// Reads the bytes untranslated. A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream closes on return, so a reader called next sees all
// of the text.
void Put(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Runs the painting of `file` on a thread of its own, as a scene's preparation does.
void PaintAheadOnAWorker(const std::string& file) {
  // PaintingOf() runs on the calling thread and only the work it returns runs on the worker, the
  // same split the tests below rely on. The join means the pictures are ready when this returns. A
  // failed ASSERT_TRUE leaves this helper, not the test that called it.
  std::function<void()> work = TextsAhead::PaintingOf(file);
  ASSERT_TRUE(work);
  std::thread worker(work);
  worker.join();
}

// Needs neither a font nor a UI, so these tests run on every machine. `dir` has to be declared
// before `file`, whose initial value reads it.
class KeptTextsFileTest : public ::testing::Test {
 protected:
  quembly::test::TempFolder dir{"quembly-kept-texts"};
  fs::path file = fs::path(dir.path()) / "texts.txt";
};

TEST_F(KeptTextsFileTest, TextsComeBackAsWrittenWhateverTheirCharacters) {
  const std::vector<KeptText> texts = {
      {"QUEMBLY", 64, 4, 500, 1, true},
      {"two\nlines \\ and a tab\there", 22, 0, 0, 0, false},
      {"h\xc3\xa9 \xe2\x9c\x93 LEVEL 1", 26, 2, 170, 2, true},
  };
  ASSERT_TRUE(TextsAhead::Write(file.string(), texts));
  // Compares every field and the order, not just the texts.
  EXPECT_EQ(TextsAhead::Read(file.string()), texts);
  EXPECT_FALSE(fs::exists(file.string() + ".new")) << "written beside and renamed over";
  // The second text holds a real tab, so finding none in the file shows that it was escaped.
  EXPECT_EQ(Slurp(file).find('\t'), std::string::npos) << "a line is one line of plain text";
}

TEST_F(KeptTextsFileTest, DamagedLinesArePassedOverAndAStrangeFileIsIgnored) {
  struct Case {
    const char* what;
    std::string line;
  };
  // The sound form is "20 0 0 1 0 X", in which the first number is the size, the second the
  // outline, the fourth the column, the fifth bold, and the rest is the text. Each entry breaks
  // one thing, so a failure points at one check. Limits are tried just past their end: column 3
  // where 0 to 2 are valid, and a text one character longer than kLongestText.
  const Case damaged[] = {
      {"a word for a size", "big 0 0 1 0 X"},
      {"no text", "20 0 0 1 0 "},
      {"a size of nothing", "0 0 0 1 0 X"},
      {"a size past any text's", "100000 0 0 1 0 X"},
      {"a negative outline", "20 -1 0 1 0 X"},
      {"a fourth column", "20 0 0 3 0 X"},
      {"bold as 2", "20 0 0 1 2 X"},
      {"too few fields", "20 0 0 X"},
      {"a broken escape", "20 0 0 1 0 X\\q"},
      {"a cut escape", "20 0 0 1 0 X\\x4"},
      {"a raw control character", "20 0 0 1 0 X\x01Y"},
      {"a text longer than any kept", "20 0 0 1 0 " + std::string(TextsAhead::kLongestText + 1, 'x')},
  };
  for (const Case& c : damaged) {
    SCOPED_TRACE(c.what);
    // The damaged line sits between two good ones: "before" shows that what was already read is
    // kept, "after" that reading goes on past the damage.
    Put(file, "quembly texts 1\n20 0 0 1 0 before\n" + c.line + "\n20 0 0 1 0 after\n");
    const std::vector<KeptText> read = TextsAhead::Read(file.string());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].text, "before");
    EXPECT_EQ(read[1].text, "after");
  }

  // The line itself is well formed, so only the lack of the header can make the result empty.
  Put(file, "20 0 0 1 0 no header\n");
  EXPECT_TRUE(TextsAhead::Read(file.string()).empty()) << "not a file of ours, or of another layout";
  // Both parts are given with a length or a count, because a plain literal would end at the first
  // zero byte.
  Put(file, std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, '\0'));
  EXPECT_TRUE(TextsAhead::Read(file.string()).empty());
  // A missing file is no error, so a first start with nothing kept yet goes on as usual.
  EXPECT_TRUE(TextsAhead::Read((fs::path(dir.path()) / "missing.txt").string()).empty());
  EXPECT_TRUE(TextsAhead::Read("").empty());
}

TEST_F(KeptTextsFileTest, AtMostSoManyTextsAreReadAndEachOnce) {
  std::string text = "quembly texts 1\n20 0 0 1 0 twice\n20 0 0 1 0 twice\n";
  // Ten more distinct texts than the limit, so the limit is reached even after the repeated line
  // is dropped.
  for (std::size_t i = 0; i < TextsAhead::kMostTexts + 10; ++i) text += "20 0 0 1 0 text " + std::to_string(i) + "\n";
  Put(file, text);
  const std::vector<KeptText> read = TextsAhead::Read(file.string());
  ASSERT_EQ(read.size(), TextsAhead::kMostTexts);
  EXPECT_EQ(read[0].text, "twice");
  // The second "twice" takes up no place: the list runs "twice", "text 0", "text 1" and so on
  // until kMostTexts entries are in.
  EXPECT_EQ(read[1].text, "text 0");
}

// Noting and the pictures painted ahead are shared by the whole program, not held by the fixture,
// so they are ended both before and after each test. EndNoting() may be called when no noting was
// begun.
class PaintedAheadTest : public UiTest {
 protected:
  void SetUp() override {
    if (!Text::FontAvailable()) GTEST_SKIP() << "no DejaVu font on this machine";
    TextsAhead::EndNoting();  // nothing left from another test
  }
  void TearDown() override { TextsAhead::EndNoting(); }

  // The name is not part of the key. Two labels made here with the same text and outline flag
  // share size, weight, rect and alignment, so the second can take what was painted for the first.
  Text* Label(const std::string& name, const std::string& text, bool outline = false) {
    auto* t = Element(name, canvasObject->transform(), {0, 0}, {600, 200})->AddComponent<Text>();
    t->text = text;
    t->fontSize = 60;
    t->bold = true;
    t->outline = outline;
    t->outlineWidth = 6;
    t->alignment = TextAnchor::MiddleCenter;
    return t;
  }

  // The keys `labels` are laid out with, as the UI notes them in an opening frame.
  std::vector<KeptText> Noted() {
    // Keys are gathered between the two calls while Collect() lays the labels out. EndNoting()
    // also closes the opening frame: pictures nobody took are let go and the painter stops, so a
    // picture has to be painted before this is called.
    TextsAhead::BeginNoting();
    Collect();
    return TextsAhead::EndNoting();
  }

  quembly::test::TempFolder dir{"quembly-painted-ahead"};
  std::string file = (fs::path(dir.path()) / "texts.txt").string();
};

TEST_F(PaintedAheadTest, ATextTakesWhatWasPaintedAheadForItsKeyWithTheSamePixels) {
  Text* plain = Label("Plain", "LEVEL 1");
  Text* outlined = Label("Outlined", "TAP TO PLAY", true);
  const std::vector<KeptText> keys = Noted();
  ASSERT_EQ(keys.size(), 2u);
  // Painted in their own frame, as without a kept file.
  const std::vector<uint8_t> plainPixels = plain->texture()->pixels();
  // Copies, not references, so they can still be compared after the first labels have left the
  // canvas.
  const std::vector<uint8_t> glyphPixels = outlined->texture()->pixels();
  const std::vector<uint8_t> outlinePixels = outlined->outlineTexture()->pixels();
  // Inactive labels are not laid out, so the next Noted() lists the new pair alone.
  plain->gameObject()->SetActive(false);
  outlined->gameObject()->SetActive(false);

  // File first, painting second, new labels last: a label can only take a picture that is ready
  // when it is first laid out.
  ASSERT_TRUE(TextsAhead::Write(file, keys));
  PaintAheadOnAWorker(file);
  EXPECT_EQ(TextsAhead::LastRead(), keys);
  EXPECT_EQ(TextsAhead::ReadyCount(), 2u);

  // New labels rather than the old ones, which already have textures of their own and would not
  // need to take any.
  Text* again = Label("Again", "LEVEL 1");
  Text* againOutlined = Label("AgainOutlined", "TAP TO PLAY", true);
  // The order counts as well, so a start that takes its texts ahead hands on the same list it was
  // given.
  EXPECT_EQ(Noted(), keys) << "a text taken ahead is noted for the next start too";
  ASSERT_NE(again->texture(), nullptr);
  ASSERT_NE(againOutlined->outlineTexture(), nullptr);
  // Asked before pixels(), which can paint on demand and would give the right bytes even if
  // nothing had been painted ahead.
  EXPECT_TRUE(again->texture()->holdsPixels()) << "painted before the frame that shows it";
  EXPECT_TRUE(againOutlined->outlineTexture()->holdsPixels());
  EXPECT_EQ(again->texture()->pixels(), plainPixels);
  EXPECT_EQ(againOutlined->texture()->pixels(), glyphPixels);
  EXPECT_EQ(againOutlined->outlineTexture()->pixels(), outlinePixels);

  // Once the renderer has them it lets them go; painted again they are the same.
  again->texture()->DropPainted();
  // After this pixels() has to paint anew, which shows that a texture taken ahead still knows its
  // font and layout.
  againOutlined->outlineTexture()->DropPainted();
  EXPECT_EQ(again->texture()->pixels(), plainPixels);
  EXPECT_EQ(againOutlined->outlineTexture()->pixels(), outlinePixels);
  EXPECT_EQ(TextsAhead::ReadyCount(), 0u) << "let go at the end of the opening frame";
}

TEST_F(PaintedAheadTest, ATextThatDiffersInAnythingItsPixelsDependOnIsLaidOutAnew) {
  struct Change {
    const char* what;
    std::function<void(Text&)> apply;
    // False does not claim equal pixels, it only skips that comparison. An outline, for one, goes
    // into a texture of its own and leaves the plain glyphs alone.
    bool looksDifferent;  // the plain glyphs themselves; else only the key differs
  };
  // The last entry sets the same folders again. Nothing looks different, but pictures made before
  // the call must no longer be taken.
  const Change changes[] = {
      {"text", [](Text& t) { t.text = "LEVEL 2"; }, true},
      {"size", [](Text& t) { t.fontSize = 61; }, true},
      {"weight", [](Text& t) { t.bold = false; }, true},
      {"outline", [](Text& t) { t.outline = true; }, false},
      {"alignment", [](Text& t) { t.alignment = TextAnchor::MiddleLeft; }, false},
      {"wrap width", [](Text& t) { t.GetComponent<RectTransform>()->sizeDelta = {500, 200}; }, false},
      {"no wrap", [](Text& t) { t.wrap = false; }, false},
      {"fonts", [](Text&) { Text::SetFontDirectories({}); }, false},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Text* first = Label("First", "LEVEL 1");
    const std::vector<KeptText> keys = Noted();
    const std::vector<uint8_t> before = first->texture()->pixels();
    // Hidden after its pixels are copied, so the frame below lays out the changed label alone.
    first->gameObject()->SetActive(false);
    ASSERT_TRUE(TextsAhead::Write(file, keys));
    PaintAheadOnAWorker(file);
    // Shows that a picture was on offer, so the label below goes without it because of its key and
    // not because the store was empty.
    ASSERT_EQ(TextsAhead::ReadyCount(), 1u);

    Text* changed = Label("Changed", "LEVEL 1");
    // Applied before the first layout, so the label never asks for the unchanged key.
    c.apply(*changed);
    Noted();
    ASSERT_NE(changed->texture(), nullptr);
    // Asked before pixels() for the same reason as above: that call would paint.
    EXPECT_FALSE(changed->texture()->holdsPixels()) << "its own, painted when first drawn";
    if (c.looksDifferent) {
      EXPECT_NE(changed->texture()->pixels(), before);
    }
    Destroy(first->gameObject());
    Destroy(changed->gameObject());
    // Runs a frame after the two Destroy() calls, so the next round starts without this round's
    // labels.
    Frames(1);
  }
}

TEST_F(PaintedAheadTest, WhatTheOpeningFrameDidNotTakeIsLetGoAndALaterPaintingReplacesAnEarlier) {
  ASSERT_TRUE(TextsAhead::Write(file, {{"not shown", 30, 0, 0, 0, false}}));
  PaintAheadOnAWorker(file);
  EXPECT_EQ(TextsAhead::ReadyCount(), 1u);
  // Two paintings are prepared before either runs, which is how an outdated one comes to finish
  // late.
  std::function<void()> first = TextsAhead::PaintingOf(file);
  std::function<void()> second = TextsAhead::PaintingOf(file);
  // Counted before any work has run: PaintingOf() itself lets the old pictures go.
  EXPECT_EQ(TextsAhead::ReadyCount(), 0u) << "a new painting lets go what an earlier one left";
  // Runs in full but has been replaced by the second, so its result is thrown away.
  first();
  EXPECT_EQ(TextsAhead::ReadyCount(), 0u) << "nor does an earlier one offer anything now";
  second();
  EXPECT_EQ(TextsAhead::ReadyCount(), 1u);
  Noted();
  EXPECT_EQ(TextsAhead::ReadyCount(), 0u);
  // The same work that offered a picture two steps earlier offers none now that Noted() has closed
  // the opening frame. A worker that finishes late therefore leaves nothing in memory.
  second();
  EXPECT_EQ(TextsAhead::ReadyCount(), 0u) << "after the opening frame nothing more is held";
  EXPECT_FALSE(TextsAhead::PaintingOf("")) << "no file, no work";
}

TEST_F(PaintedAheadTest, NoMoreThanTheCapOfPixelsIsHeldAheadAndWhatFitsIsStillPainted) {
  std::vector<KeptText> big;
  // Each text is different because repeated ones are read only once, and the size is large so that
  // together they pass the cap in bytes.
  for (std::size_t i = 0; i < TextsAhead::kMostTexts; ++i) big.push_back({"W" + std::to_string(i), 300, 0, 0, 1, true});
  ASSERT_TRUE(TextsAhead::Write(file, big));
  PaintAheadOnAWorker(file);
  std::size_t held = 0, ready = 0;
  for (const KeptText& k : big) {
    std::shared_ptr<Texture> glyphs, outline;
    // Take() says no for a text that was left out, and such texts are skipped. The generation
    // passed must be that of the current fonts, or nothing would match.
    if (!TextsAhead::Take(k, FontLibrary::Get().generation(), glyphs, outline)) continue;
    ASSERT_NE(glyphs, nullptr);
    // Four bytes a pixel: a 400 x 350 picture counts as 560000. These texts have no outline, so
    // the glyph textures are all there is to add up.
    held += static_cast<std::size_t>(glyphs->width()) * glyphs->height() * 4;
    ++ready;
  }
  EXPECT_LE(held, TextsAhead::kMostPaintedBytes);
  EXPECT_GT(ready, 0u) << "the texts that fit are painted";
  // Without this the check against the cap could pass simply because everything was small enough.
  EXPECT_LT(ready, big.size()) << "these texts together pass the cap";
}

// From a painting ahead to the end of the opening frame, a text without a picture ahead is painted
// on the worker: the same pixels as painted in its frame, and a texture dropped first takes its
// painting along without holding up the worker's end.
TEST_F(PaintedAheadTest, ATextWithoutAPictureAheadIsPaintedOnTheWorkerWithTheSamePixels) {
  struct Case {
    const char* what;
    bool outline;
  };
  for (const Case& c : {Case{"plain", false}, Case{"outlined", true}}) {
    SCOPED_TRACE(c.what);
    Text* inline_ = Label("Inline", "LEVEL 7", c.outline);
    Noted();
    ASSERT_NE(inline_->texture(), nullptr);
    const std::vector<uint8_t> glyphs = inline_->texture()->pixels();
    const std::vector<uint8_t> outline = c.outline ? inline_->outlineTexture()->pixels() : std::vector<uint8_t>();
    // Its pixels are copied by now. It goes before the painting is prepared, so the worker's label
    // is the only one in the next opening frame.
    Destroy(inline_->gameObject());
    Frames(1);

    // No kept file: nothing painted ahead, but the worker is there for the frame.
    std::function<void()> work = TextsAhead::PaintingOf(file);
    // A path without a file still gives work, unlike an empty path: there are no pictures to
    // paint, but the painter has to be started.
    ASSERT_TRUE(work);
    work();
    // work() ran on this thread and has returned, yet the painter it started goes on until the
    // opening frame ends.
    EXPECT_TRUE(ui_detail::PainterOpen());
    Text* worker = Label("Worker", "LEVEL 7", c.outline);
    Noted();
    EXPECT_FALSE(ui_detail::PainterOpen()) << "closed with the opening frame";
    ASSERT_NE(worker->texture(), nullptr);
    // Closing the painter may come before this painting is done. The pixels have to be the same
    // whichever side made them.
    EXPECT_EQ(worker->texture()->pixels(), glyphs);
    if (c.outline) {
      ASSERT_NE(worker->outlineTexture(), nullptr);
      EXPECT_EQ(worker->outlineTexture()->pixels(), outline);
    }
    // Let go by the renderer and painted again, here, the same.
    worker->texture()->DropPainted();
    EXPECT_EQ(worker->texture()->pixels(), glyphs);
    Destroy(worker->gameObject());
    Frames(1);
  }
}

TEST_F(PaintedAheadTest, TheWorkersPaintingIsItsOwnAndOnlyForTheFontsItStandsFor) {
  FontLibrary& fonts = FontLibrary::Get();
  ASSERT_TRUE(fonts.Available());
  // Bold, 48 pixels, outline 3: the same three values go into each PaintOnWorker() and Compose()
  // call below, so all of them stand for this font.
  TTF_Font* font = fonts.Font(true, 48, 3);
  ASSERT_NE(font, nullptr);
  // The line break gives two lines and column 1 centres them, so the worker has to get line
  // placement right as well as glyphs.
  const ui_detail::Layout l = ui_detail::LayOut(font, "TAP TO\nPLAY", 0, 1);
  // The outline of 3 is part of the composed size, so the buffer has room for it around the
  // glyphs.
  const int w = ui_detail::ComposedWidth(l, 3), h = ui_detail::ComposedHeight(l, 3);
  const std::vector<uint8_t> here = ui_detail::Paint(font, l, 3, w, h);

  // Null is the signal to paint in place, and Compose() accepts it as its job.
  EXPECT_EQ(ui_detail::PaintOnWorker(l, true, 48, 3, fonts.generation()), nullptr) << "no painter, no job";
  ui_detail::StartPainter(fonts.directories(), fonts.generation());
  // A layout measured with one set of fonts must not be painted with another, so a generation that
  // differs by one is turned away.
  EXPECT_EQ(ui_detail::PaintOnWorker(l, true, 48, 3, fonts.generation() + 1), nullptr) << "other fonts";
  std::shared_ptr<ui_detail::PaintJob> job = ui_detail::PaintOnWorker(l, true, 48, 3, fonts.generation());
  ASSERT_NE(job, nullptr);
  // Asked for straight after queuing, so this must not return before the picture is complete.
  EXPECT_EQ(ui_detail::TakePainted(*job), here);
  // The first call moves the pixels out, so a job serves one texture only.
  EXPECT_TRUE(ui_detail::TakePainted(*job).empty()) << "handed over once";

  // Dropped before anyone takes them: many jobs, none kept alive by the worker, and its end
  // does not wait for what was queued.
  std::vector<std::weak_ptr<ui_detail::PaintJob>> dropped;
  // Two jobs a round, 400 in all. The first belongs to a texture that dies at the end of the
  // round, the second has no owner but a temporary and is gone at the end of its statement.
  for (int i = 0; i < 200; ++i) {
    std::shared_ptr<Texture> t =
        ui_detail::Compose(l, true, 48, 3, {}, ui_detail::PaintOnWorker(l, true, 48, 3, fonts.generation()));
    ASSERT_NE(t, nullptr);
    dropped.push_back(ui_detail::PaintOnWorker(l, true, 48, 3, fonts.generation()));
  }
  // Expired means that neither the queue nor the worker kept a job alive once its owner had gone.
  for (const auto& d : dropped) EXPECT_TRUE(d.expired());
  ui_detail::ClosePainter();
  EXPECT_FALSE(ui_detail::PainterOpen());
  EXPECT_EQ(ui_detail::PaintOnWorker(l, true, 48, 3, fonts.generation()), nullptr) << "closed";
  // A new start ends the old painter first (joined here), whatever it still had.
  ui_detail::StartPainter(fonts.directories(), fonts.generation());
  std::shared_ptr<Texture> kept =
      ui_detail::Compose(l, true, 48, 3, {}, ui_detail::PaintOnWorker(l, true, 48, 3, fonts.generation()));
  // The job of `kept` was queued with the painter that this call ends, so it may be finished or
  // may never have been started.
  ui_detail::StartPainter(fonts.directories(), fonts.generation());
  ui_detail::ClosePainter();
  // Compared with a texture composed without a job, so the answer does not depend on how far the
  // worker got.
  EXPECT_EQ(kept->pixels(), ui_detail::Compose(l, true, 48, 3)->pixels()) << "painted or, if let go, painted here";
}

// The UI of a start: a first scene, then the one whose opening frame is kept.
class KeepingTest : public ::testing::Test {
 protected:
  // Builds its own engine and UI instead of using UiTest, because a test here has to go through
  // more than one start.
  void SetUp() override {
    if (!Text::FontAvailable()) GTEST_SKIP() << "no DejaVu font on this machine";
    TextsAhead::EndNoting();
    auto scene = [](std::vector<std::string> texts) {
      // The texts are captured by value: the scene function runs at each later load, when the
      // argument of the outer call is long gone.
      return [texts] {
        GameObject* c = GameObject::Create("Canvas");
        c->AddComponent<Canvas>();
        c->AddComponent<RectTransform>();
        float y = 0;
        for (const std::string& s : texts) {
          // y grows before it is used, so the labels sit at 100, 200 and so on and are laid out in
          // the order of the list.
          auto* t = UiStage::Element(s, c->transform(), {0, y += 100}, {600, 100})->AddComponent<Text>();
          t->text = s;
        }
      };
    };
    SceneManager::Register("TextsAhead.Loader", scene({"Loading..."}));
    SceneManager::Register("TextsAhead.Play", scene({"LEVEL 1", "TAP TO PLAY"}));
    Start();
  }
  void TearDown() override {
    TextsAhead::EndNoting();
    // The UI was built on a reference to the engine, so it has to go first.
    ui.reset();
    engine.reset();
  }

  // A start of the program: an engine and a UI that keeps its texts in `file`.
  void Start() {
    // The old pair is taken down completely before the new engine is made, UI first as in
    // TearDown(). A new UiSystem counts its scenes from the start, which is what makes this a
    // fresh start.
    ui.reset();
    engine.reset();
    engine = std::make_unique<Engine>(UiStage::Def());
    // With this definition the UI is collected only where Show() asks for it, so a test decides
    // exactly how many frames are drawn.
    UiSystemDef def = CollectByHand();
    def.keptTextsFile = file;
    ui = std::make_unique<UiSystem>(*engine, def);
  }

  // Loads `scene` and draws its opening frame and `more` after it; the opening frame's quads.
  std::vector<UiQuad> Show(const char* scene, int more = 0) {
    SceneManager::LoadScene(scene);
    std::vector<UiQuad> opening;
    // Runs more + 1 frames: 0 draws the opening frame alone, 1 adds the later frame in which the
    // file is written.
    for (int i = 0; i <= more; ++i) {
      engine->Frame(kFrame);
      RenderFrame f;
      f.width = Screen::width();
      f.height = Screen::height();
      ui->Collect(f);
      // Only the first frame's quads are kept. Later frames run for their effect on the file.
      if (i == 0) opening = f.ui;
    }
    return opening;
  }

  quembly::test::TempFolder dir{"quembly-keeping"};
  std::string file = (fs::path(dir.path()) / "texts.txt").string();
  std::unique_ptr<Engine> engine;
  std::unique_ptr<UiSystem> ui;
};

TEST_F(KeepingTest, TheSecondScenesOpeningTextsAreKeptForTheNextStart) {
  // Four frames, so a file written late for this scene would have appeared by now.
  Show("TextsAhead.Loader", 3);
  EXPECT_FALSE(fs::exists(file)) << "the first scene's are not kept: nothing can be painted ahead of it";
  Show("TextsAhead.Play");
  EXPECT_FALSE(fs::exists(file)) << "written a frame later, not in the opening frame";
  // Its frames are also the later ones the second scene still needed for its file to be written.
  Show("TextsAhead.Play", 1);  // a load after the second is not noted again
  const std::vector<KeptText> kept = TextsAhead::Read(file);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].text, "LEVEL 1");
  EXPECT_EQ(kept[1].text, "TAP TO PLAY");
}

TEST_F(KeepingTest, TheNextStartTakesThemAndLeavesAnUnchangedFileAlone) {
  // No label shows this text, so its picture is painted for nothing and must be let go.
  ASSERT_TRUE(TextsAhead::Write(file, {{"stale", 30, 0, 0, 0, false}}));
  PaintAheadOnAWorker(file);
  Show("TextsAhead.Loader");
  for (const UiQuad& q : Show("TextsAhead.Play", 1))
    EXPECT_FALSE(q.texture && q.texture->holdsPixels()) << "nothing of theirs was painted ahead";
  // Two, not three: the frame's list replaces the old one and is not added to it.
  ASSERT_EQ(TextsAhead::Read(file).size(), 2u) << "a stale entry is replaced by what the frame laid out";
  EXPECT_EQ(TextsAhead::ReadyCount(), 0u);

  // The following start, with the same texts: all taken, the file not written again.
  Start();
  // Painted after Start() and before the first scene, and the pictures must last through the
  // loader's frames until the second scene opens.
  PaintAheadOnAWorker(file);
  EXPECT_EQ(TextsAhead::ReadyCount(), 2u);
  // Setting the time back an hour makes a new writing show for certain, even where file times are
  // too coarse to tell two quick writings apart.
  const auto earlier = fs::last_write_time(file) - std::chrono::hours(1);
  fs::last_write_time(file, earlier);
  Show("TextsAhead.Loader");
  // One frame more than the opening, because that is when a changed list would be written. Without
  // it the check on the file's time would prove nothing.
  const std::vector<UiQuad> opening = Show("TextsAhead.Play", 1);
  ASSERT_EQ(opening.size(), 2u);
  // Asks for a texture first, since a quad without one would have nothing to have been painted
  // ahead.
  for (const UiQuad& q : opening) EXPECT_TRUE(q.texture && q.texture->holdsPixels()) << "painted ahead";
  EXPECT_EQ(fs::last_write_time(file), earlier) << "the same texts: nothing to write";
  EXPECT_EQ(TextsAhead::ReadyCount(), 0u);
}

}  // namespace
}  // namespace qb::uitest
