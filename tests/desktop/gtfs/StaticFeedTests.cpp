#include <unistd.h>

#include "desktop/gtfs/Fixtures.h"
#include "desktop/gtfs/feeds/FeedConfiguration.h"
#include "desktop/gtfs/feeds/TransitLineServiceError.h"
#include "desktop/gtfs/static/LineArtwork.h"
#include "desktop/gtfs/static/LineItems.h"
#include "desktop/gtfs/static/StaticFeedStore.h"
#include "support/TestPlatform.h"

namespace nimbo {
namespace {

std::string reasonsOf(const SkipReport& report) {
  std::string text;
  for (const auto& entry : report.entries()) text += std::to_string(entry.count) + " " + entry.reason + "; ";
  return text;
}

TEST(StaticFeed, IsReadTolerantly) {
  MemoryFeedFiles files{
      {"agency.txt",
       "\xEF\xBB\xBF"
       "Agency_Name , agency_id\r\n\"Trams, \"\"Old\"\" Town\", A \r\n,\r\nTwice,A\r\n"},
      {"feed_info.txt", "feed_publisher_name,feed_lang\nX,de\n"},
      {"routes.txt",
       "\xEF\xBB\xBF\"route_id\",odd,route_short_name,route_long_name,route_type,route_color,route_text_color\r\n"
       "1,?, 12 ,\"North\nSouth\",3,#AABBCC, \r\n"
       "\r\n"
       "2,?,,Only long\r\n"
       "1,?,again,,3\r\n"
       ",?,no id,,3\r\n"
       "3,?,Stra\xDF"
       "e,,tram,red,000000,too,many"},
      {"trips.txt", "trip_id,route_id\nt1,2\nt2,none\n"}};
  const auto parsed = readStaticFeed(files, "city");
  ASSERT_TRUE(parsed);
  const StaticFeed feed = parsed->feed.finish("", {});
  std::ostringstream lines;
  for (std::size_t i = 0; i < feed.lineCount(); ++i) {
    const StaticLine line = feed.line(i);
    lines << line.shortName << "|" << line.longName << "|" << line.type << "|" << std::hex << line.color.value_or(1)
          << "|" << line.textColor.value_or(1) << ";" << std::dec;
  }
  EXPECT_EQ(lines.str(), "12|North\nSouth|3|aabbcc|1;|Only long|-1|1|1;Straße||-1|1|0;");
  ASSERT_EQ(feed.agencyCount(), 1u);
  EXPECT_EQ(feed.agency(0).name, "Trams, \"Old\" Town");
  EXPECT_EQ(feed.agency(0).sharedMode, TransitMode::unknown);
  EXPECT_EQ(feed.language(), "de");
  EXPECT_EQ(parsed->trips.lineOfTrip("t1"), 1u);
  EXPECT_EQ(parsed->trips.lineOfTrip("t2"), std::nullopt);
  EXPECT_EQ(
      reasonsOf(parsed->skipped),
      "1 agency without agency_id and agency_name; 1 agency_id that occurs twice; 2 route_type that is no number; "
      "the line is kept; 1 route_id that occurs twice; 1 route without route_id; 1 trip without trip_id or of an "
      "unknown route; ");
}

TEST(StaticFeed, AgencyMayBeMissing) {
  MemoryFeedFiles files{{"routes.txt", "route_id,agency_id,route_type\n1,A,3\n2,B,0\n3,B,900\n"}};
  const auto parsed = readStaticFeed(files, "city");
  ASSERT_TRUE(parsed);
  LineItems items("city", parsed->feed.finish("", {}));
  EXPECT_EQ(items.item(0, 1)->system()->name(), "city");
  EXPECT_NE(items.item(0, 1)->system()->muid(), items.item(1, 2)->system()->muid());
  EXPECT_EQ(items.item(1, 2)->system(), items.item(2, 3)->system());
  const TransitArtworkRef& symbol = items.item(2, 3)->system()->artwork();
  ASSERT_TRUE(symbol);
  EXPECT_EQ(symbol->iconDataSource()->defaultTransitType, static_cast<std::int64_t>(TransitMode::tram));
  EXPECT_EQ(items.item(0, 1)->alternateArtwork()->artworkSourceType(),
            static_cast<std::int64_t>(ArtworkSourceType::icon));  // a line without any name
}

TEST(StaticFeed, IsRefusedWithWhatIsWrong) {
  std::string numbers;
  for (int i = 0; i <= 200'000; ++i) numbers += std::to_string(i) + "\n";
  const std::pair<std::string, std::string> cases[] = {
      {"a,b\n1,2\n", "no column route_id"},
      {"route_id,route_type\n", "no usable line"},
      {"route_id,route_long_name\n1,\"" + std::string(2 << 20, 'x'), "longer than 1 MiB"},
      {"route_id\n" + numbers, "more than 200000 lines"},
      {"agency_id\n" + numbers, "more than 200000 agencies"},
  };
  for (const auto& [table, what] : cases) {
    MemoryFeedFiles files{{what.ends_with("agencies") ? "agency.txt" : "routes.txt", table}};
    const auto parsed = readStaticFeed(files, "city");
    ASSERT_FALSE(parsed) << what;
    EXPECT_NE(parsed.error()->reason().find(what), std::string::npos) << parsed.error()->reason();
    EXPECT_EQ(parsed.error()->subject(), files.place());
  }
}

TEST(LineArtwork, ShortensALongNameToWhatTellsTheLine) {
  const std::pair<const char*, const char*> names[] = {
      {"Bus Bridge", "Bus Bridge"},
      {"Metropolitana Linea A", "Metropo… A"},
      {"Línea Número 12", "Número 12"},
      {"Linie Linie Linie", "Linie Lin…"},
      {"Straßenbahn 12", "Straße… 12"},
      {"Hudson-Bergen Light Rail 3", "Hudson… 3"},
      {"Red Line Ashmont Shuttle", "Red Ashmo…"},
      {"Middleborough/Lakeville Line", "Middlebor…"},
      {"東京メトロ銀座線・丸ノ内線", "東京メトロ銀座線・…"},
      {"Kilome\u0301te\u0301rique", "Kilome\u0301t…"},
  };
  for (const auto& [name, text] : names) {
    StaticLine line;
    line.shortName = name;
    const TransitArtworkRef artwork = lineArtwork(line);
    EXPECT_EQ(artwork->shieldDataSource()->shieldText, text);
    EXPECT_EQ(artwork->accessibilityText(), name);
  }
}

TEST(LineArtwork, IsAReadableShield) {
  const struct {
    const char* route;  // short name, long name, type, colour, text colour
    const char* text;
    ShieldType shape;
    const char* color;
    const char* textColor;
    const char* accessibilityText;
  } cases[] = {
      {"A,Eighth Avenue,1,0039A6,FFFFFF", "A", ShieldType::circle, "#0039a6", "#ffffff", "A, Eighth Avenue"},
      {"SIR,,1,,FFFFFF", "SIR", ShieldType::pill, nullptr, nullptr, "SIR"},
      {",Red Line,1,DA291C,FFFFFF", "Red Line", ShieldType::pill, "#da291c", "#ffffff", "Red Line"},
      {",Framingham/Worcester Line,2,80276C,", "Framingham", ShieldType::pill, "#80276c", "#ffffff",
       "Framingham/Worcester Line"},
      {",Mattapan Trolley,0,DA291C,AAAAAA", "Mattapan", ShieldType::roundedBox, "#da291c", "#ffffff",
       "Mattapan Trolley"},
      {"5,5,3,FFC72C,FFFFFF", "5", ShieldType::roundedBox, "#ffc72c", "#000000", "5"},
  };
  for (const auto& [route, text, shape, color, textColor, accessibilityText] : cases) {
    MemoryFeedFiles files(
        {{"routes.txt", "route_id,route_short_name,route_long_name,route_type,route_color,route_text_color\n1," +
                            std::string(route)}});
    const auto item = LineItems("city", readStaticFeed(files, "city")->feed.finish("", {})).item(0, 1);
    const TransitShield& shield = item->alternateArtwork()->shieldDataSource().value();
    EXPECT_EQ(shield.shieldText, text);
    EXPECT_EQ(shield.shieldType, static_cast<std::int64_t>(shape)) << text;
    EXPECT_EQ(shield.shieldColorString, color ? std::optional<std::string>(color) : std::nullopt) << text;
    EXPECT_EQ(shield.shieldTextColorString, textColor ? std::optional<std::string>(textColor) : std::nullopt) << text;
    EXPECT_EQ(item->artwork()->accessibilityText(), accessibilityText);
  }
}

/// Lines and the store that reads them from a folder or a zip file of the test's own.
class StaticFeedStoreTest : public testing::Test {
 protected:
  Feed feedAt(const std::filesystem::path& path) {
    return {"city", *FeedAddress::parse(path.native()), *FeedAddress::parse("alerts.pb")};
  }
  std::string names(const Outcome<LoadedStaticFeed>& loaded) {
    if (!loaded) {
      EXPECT_FALSE(loaded.error()->subject().empty()) << loaded.error()->reason();
      return loaded.error()->reason();
    }
    std::string text;
    for (std::size_t i = 0; i < loaded->feed.lineCount(); ++i) text += loaded->feed.line(i).shortName;
    return text;
  }

  TestPlatform platform;
  TemporaryFolder folder;
  StaticFeedStore store{FeedCache(folder.path() / "cache")};
};

TEST_F(StaticFeedStoreTest, ReadsAgainOnlyWhatChanged) {
  folder.write("feed/routes.txt", "route_id,route_short_name\n1,A\n");
  const Feed feed = feedAt(folder.path() / "feed");
  EXPECT_EQ(names(store.load(feed, {})), "A");
  const auto cacheFile = FeedCache(folder.path() / "cache").staticFeed("city");
  const auto written = std::filesystem::last_write_time(cacheFile);
  EXPECT_EQ(names(store.load(feed, {})), "A");
  EXPECT_EQ(std::filesystem::last_write_time(cacheFile), written);
  folder.write("feed/routes.txt", "route_id,route_short_name\n1,A\n2,B\n");
  EXPECT_EQ(names(store.load(feed, {})), "AB");

  // A cache that is cut off, damaged or of another program counts as none.
  std::string bytes = *readFile(cacheFile, 1 << 20);
  for (const std::string& damaged : {bytes.substr(0, bytes.size() - 3), std::string("SQLite format 3"), std::string(),
                                     std::string(bytes).replace(bytes.size() - 1, 1, "~")}) {
    std::ofstream(cacheFile, std::ios::binary) << damaged;
    EXPECT_EQ(names(store.load(feed, {})), "AB");
    EXPECT_EQ(*readFile(cacheFile, 1 << 20), bytes);
  }

  // Neither does one behind a link, which stays as it is.
  const auto elsewhere = folder.write("elsewhere", bytes);
  std::filesystem::remove(cacheFile);
  std::filesystem::create_symlink(elsewhere, cacheFile);
  folder.write("feed/routes.txt", "route_id,route_short_name\n1,C\n");
  EXPECT_EQ(names(store.load(feed, {})), "C");
  EXPECT_TRUE(std::filesystem::is_symlink(cacheFile));
  EXPECT_EQ(*readFile(elsewhere, 1 << 20), bytes);
  EXPECT_FALSE(readOwnFile(cacheFile, 1 << 20));
}

TEST_F(StaticFeedStoreTest, ReadsZipFiles) {
  const std::string routes = "route_id,route_short_name\n1,Zoo\n", whole = zipOfRoutes(routes);
  const std::pair<std::string, const char*> cases[] = {
      {whole, "Zoo"},
      {zipOf({{"gtfs/routes.txt", routes}}), "Zoo"},
      {zipOf({{"../../routes.txt", routes}}), "no routes.txt"},
      {zipOfRoutes(routes + std::string(64 << 20, '\n')), "larger than the 64 MiB"},
      {whole.substr(0, whole.size() / 2), "cannot be opened as a zip file"},
      {"", "cannot be opened as a zip file"},
      {"<html>", "is a web page"},
  };
  for (const auto& [bytes, what] : cases)
    EXPECT_NE(names(store.load(feedAt(folder.write("feed.zip", bytes)), {})).find(what), std::string::npos) << what;
  EXPECT_NE(names(store.load(feedAt(folder.path() / "none"), {})).find("No such file"), std::string::npos);
}

class FeedConfigurationTest : public testing::Test {
 protected:
  Feed feed(const std::string& name, const std::string& alerts = "https://u:p@example.org/a.pb?key=1") {
    return {name, *FeedAddress::parse("/data/feed.zip"), *FeedAddress::parse(alerts)};
  }

  TemporaryFolder folder;
  FeedConfiguration configuration{folder.path() / "config"};
};

TEST_F(FeedConfigurationTest, KeepsFeedsInOrderAndEverythingElse) {
  EXPECT_TRUE(configuration.feeds()->empty());
  Feed second = feed("zweite-Linie.2", "alerts.pb");
  second.minorAlerts = second.isCombined = true;
  second.maximumAlertsAge = std::chrono::minutes(90);
  ASSERT_FALSE(configuration.add(feed("metro")));
  ASSERT_FALSE(configuration.add(second));
  EXPECT_EQ(*configuration.feeds(), (std::vector{feed("metro"), second}));
  EXPECT_EQ(second.alerts.path(), std::filesystem::current_path() / "alerts.pb");

  std::string text = *readFile(configuration.file(), 1 << 20);
  text.replace(text.find('{'), 1, "{\"theme\": \"dark\",");
  folder.write("config/feeds.json", text);
  ASSERT_FALSE(configuration.remove("metro"));
  EXPECT_EQ(*configuration.feeds(), std::vector{second});
  EXPECT_NE(readFile(configuration.file(), 1 << 20)->find("\"theme\": \"dark\""), std::string::npos);
}

TEST_F(FeedConfigurationTest, RefusesWhatItCannotKeepAndChangesNothing) {
  ASSERT_FALSE(configuration.add(feed("metro")));
  const std::string before = *readFile(configuration.file(), 1 << 20);
  for (const std::string name : {"metro", "", "a:b", "a b", "../x", "-x", "sample", "a\n"}) {
    const ErrorRef error = configuration.add(feed(name));
    ASSERT_TRUE(error) << name;
    const bool isTaken = name == "metro" || name == "sample";
    EXPECT_EQ(error->code(), static_cast<std::int64_t>(isTaken ? TransitLineServiceError::feedNameTaken
                                                               : TransitLineServiceError::badFeedName))
        << name;
  }
  EXPECT_NE(configuration.remove("tram")->reason().find("Feeds set up: metro."), std::string::npos);
  EXPECT_EQ(*readFile(configuration.file(), 1 << 20), before);
}

TEST_F(FeedConfigurationTest, FollowsTheLinksOfManagersOfDotfilesAlone) {
  namespace fs = std::filesystem;
  ASSERT_FALSE(configuration.add(feed("metro")));
  fs::rename(configuration.file(), folder.path() / "dotfile");
  const auto linkTo = [&](const fs::path& target) {
    fs::remove(configuration.file());
    fs::create_symlink(target, configuration.file());
  };
  linkTo("../dotfile");
  ASSERT_FALSE(configuration.add(feed("tram")));
  EXPECT_TRUE(fs::is_symlink(configuration.file()));
  EXPECT_NE(readFile(folder.path() / "dotfile", 1 << 20)->find("tram"), std::string::npos);
  EXPECT_EQ(configuration.feeds()->size(), 2u);

  linkTo("/dev/zero");
  EXPECT_NE(configuration.add(feed("bus"))->reason().find("which is no file"), std::string::npos);
  linkTo("none");
  EXPECT_NE(configuration.feeds().error()->reason().find("No such file"), std::string::npos);
  if (::geteuid() == 0) {  // only the superuser gives files away
    linkTo("../dotfile");
    ASSERT_EQ(::chown((folder.path() / "dotfile").c_str(), 65534, 65534), 0);
    EXPECT_NE(configuration.feeds().error()->reason().find("belongs to somebody else"), std::string::npos);
  }
  // What cannot be looked at is not the same as nothing.
  folder.write("file", "");
  EXPECT_NE(FeedConfiguration(folder.path() / "file").feeds().error()->reason().find("Not a directory"),
            std::string::npos);
}

TEST_F(FeedConfigurationTest, SaysWhatIsWrongWithTheFile) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "not JSON"},
      {"{\"feeds\": [", "not JSON at byte"},
      {"{\"feeds\": []}" + std::string(2, '\0'), "not JSON at byte 14"},
      {"[]", "list \"feeds\""},
      {R"({"feeds": [{"name": "a", "static": "/x"}]})", "feed 1 in it has no text \"alerts\""},
      {R"({"feeds": [{"name": "a:b", "static": "/x", "alerts": "/y"}]})", "cannot be named \"a:b\""},
      {R"({"feeds": [{"name": "a", "static": "ftp://x", "alerts": "/y"}]})", "ftp://"},
      {R"({"feeds": [{"name": "a", "static": "/x", "alerts": "/y", "maximumAlertsAgeMinutes": -1}]})",
       "no number from 0"},
      {R"({"feeds": [{"name": "a", "static": "/x", "alerts": "http://y", "maximumAlertsAgeMinutes": 0}]})",
       "no number from 1"},
      {R"({"feeds": [{"name": "a", "static": "/x", "alerts": "/y", "combined": "yes"}]})",
       "\"combined\" that is neither"},
      {R"({"feeds": [{"name": "a", "static": "/x", "alerts": "/y"}, {"name": "a", "static": "/x", "alerts": "/y"}]})",
       "two feeds in it are named \"a\""},
  };
  for (const auto& [text, what] : cases) {
    folder.write("config/feeds.json", text);
    for (const ErrorRef& error : {configuration.feeds().error(), configuration.add(feed("b"))}) {
      ASSERT_TRUE(error) << text;
      EXPECT_NE(error->reason().find(what), std::string::npos) << error->reason();
      EXPECT_NE(error->reason().find("feeds.json"), std::string::npos);
      EXPECT_EQ(error->subject(), configuration.file().native());
    }
    EXPECT_EQ(*readFile(configuration.file(), 1 << 20), text);
  }
}

TEST(FeedAddress, HidesItsSecretsFromMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://user:pass@example.org/feed.pb?key=secret#part", "https://example.org/feed.pb?..."},
      {"HTTP://example.org:8080?token=secret", "HTTP://example.org:8080?..."},
      {"https://example.org/a@b", "https://example.org/a@b"},
      {"file:///data/x.zip", "/data/x.zip"},
      {"/data/./y?z", "/data/y?z"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(FeedAddress::parse(text)->publicText(), shown);
  for (const char* text : {"", "  ", "ftp://example.org/x", "gopher://x", "http:/u:p@x", "data:,x", "http://", "a\nb"})
    EXPECT_FALSE(FeedAddress::parse(text)) << text;
}

}  // namespace
}  // namespace nimbo
