// What the desktop's media controls read of a run: the player's properties
// in every state of the run (the bus itself: tests/app/mpris-check).
#include <QDBusObjectPath>
#include <QStringList>

#include "AppFixture.h"
#include "app/MprisPlayer.h"

namespace {

using apptest::AppFixture;
using MprisTest = AppFixture;

std::string TrackId(const QVariantMap& metadata) {
  return metadata.value("mpris:trackid").value<QDBusObjectPath>().path().toStdString();
}

TEST_F(MprisTest, TheRootNamesTheProgramAndOffersRaiseAndQuit) {
  const QVariantMap root = app::MprisRootProperties();
  EXPECT_EQ(root.value("Identity").toString().toStdString(), "Sonavell");
  EXPECT_EQ(root.value("DesktopEntry").toString().toStdString(), "orvanta");
  EXPECT_TRUE(root.value("CanRaise").toBool());
  EXPECT_TRUE(root.value("CanQuit").toBool());
  EXPECT_FALSE(root.value("HasTrackList").toBool());
}

TEST_F(MprisTest, IdleThePlayerIsStoppedWithNoTrackAndCanStartARun) {
  const QVariantMap player = app::MprisPlayerProperties();
  EXPECT_EQ(player.value("PlaybackStatus").toString().toStdString(), "Stopped");
  EXPECT_EQ(TrackId(player.value("Metadata").toMap()), "/org/mpris/MediaPlayer2/TrackList/NoTrack");
  EXPECT_EQ(player.value("Metadata").toMap().size(), 1);
  EXPECT_TRUE(player.value("CanPlay").toBool());
  EXPECT_FALSE(player.value("CanGoNext").toBool());
  for (const char* never : {"CanPause", "CanGoPrevious", "CanSeek"}) EXPECT_FALSE(player.value(never).toBool()) << never;
  EXPECT_EQ(player.value("Position").toLongLong(), 0);
}

// Each step is a track: its frequency as the dialog shows it, the step in
// the artist line and the track number, the programme as the album, and
// the step's length (none with 0 minutes, where a step has no end of its
// own). After "End" the player is stopped again.
TEST_F(MprisTest, EachStepOfARunIsATrackWithItsFrequencyStepAndLength) {
  struct Row {
    const char* minutes;
    int step;
    const char* title;
    qlonglong length;  // microseconds; 0: no length given
  };
  const Row rows[] = {{"5", 3, "4959 Hz.", 300000000}, {"1", 20, "152,2 Hz.", 60000000}, {"0", 5, "2479,5 Hz.", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.minutes);
    Form1->Edit1->SetText(row.minutes);
    QVariantMap player;
    RunProgramme([&](int step) {
      if (step == row.step) player = app::MprisPlayerProperties();
      step == row.step ? Form1->StopRun() : Interrupt();
    });
    const QVariantMap m = player.value("Metadata").toMap();
    EXPECT_EQ(player.value("PlaybackStatus").toString().toStdString(), "Playing");
    EXPECT_TRUE(player.value("CanGoNext").toBool());
    EXPECT_TRUE(player.value("CanPlay").toBool());
    EXPECT_EQ(m.value("xesam:title").toString().toStdString(), row.title);
    EXPECT_EQ(m.value("xesam:trackNumber").toInt(), row.step);
    EXPECT_EQ(m.value("xesam:artist").toStringList(),
              QStringList{QString("%1. lépés a 20-ból").arg(row.step)});
    EXPECT_EQ(m.value("xesam:album").toString().toStdString(), "Frekvenciaprogram");
    EXPECT_EQ(TrackId(m), "/org/orvanta/Programme/Step" + std::to_string(row.step));
    EXPECT_EQ(m.contains("mpris:length"), row.length != 0);
    if (row.length != 0) {
      EXPECT_EQ(m.value("mpris:length").toLongLong(), row.length);
    }
    EXPECT_GE(player.value("Position").toLongLong(), 0);
    EXPECT_EQ(app::MprisPlayerProperties().value("PlaybackStatus").toString().toStdString(), "Stopped");
  }
}

// A programme file's run: its steps' frequencies and lengths, its step count
// (with the suffix the number takes), its title as the album.
TEST_F(MprisTest, AProgrammeFilesStepsAreTheTracksAndItsTitleTheAlbum) {
  Programme programme;
  ASSERT_FALSE(ReadProgramme("title: Esti program\n880.5 0.5\n440\n1000 sine\n", programme));
  Form1->OpenProgramme(programme);
  std::vector<QVariantMap> tracks;
  RunProgramme([&](int) {
    tracks.push_back(app::MprisPlayerProperties().value("Metadata").toMap());
    Interrupt();
  });
  ASSERT_EQ(tracks.size(), 3u);
  const char* titles[] = {"880,5 Hz.", "440 Hz.", "1000 Hz."};
  const qlonglong lengths[] = {30000000, 180000000, 180000000};
  for (size_t i = 0; i < tracks.size(); ++i) {
    EXPECT_EQ(tracks[i].value("xesam:title").toString().toStdString(), titles[i]);
    EXPECT_EQ(tracks[i].value("xesam:album").toString().toStdString(), "Esti program");
    EXPECT_EQ(tracks[i].value("xesam:artist").toStringList(), QStringList{QString("%1. lépés a 3-ból").arg(i + 1)});
    EXPECT_EQ(tracks[i].value("mpris:length").toLongLong(), lengths[i]);
  }
}

// The run tells who follows it when each step begins and when it is over.
TEST_F(MprisTest, TheRunReportsEachStepAndItsEnd) {
  std::vector<int> reported;
  Form1->OnRunChanged = [&] { reported.push_back(Form1->RunStep()); };
  RunProgramme([&](int step) { step == 3 ? Form1->StopRun() : Tick(); });
  Form1->OnRunChanged = nullptr;
  EXPECT_EQ(reported, (std::vector<int>{1, 2, 3, 0}));
}

}  // namespace
