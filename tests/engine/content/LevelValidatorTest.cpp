/*
 * Runs the level, world and table validators on small fixture assets, most of them broken on
 * purpose, and checks what the returned LoadResult reports. The fixture class points the asset
 * root at the fixture folder and puts the build's folder back afterwards. Two tests differ: one
 * writes a huge level into a temporary folder, and the last one validates the real level table
 * from the source assets.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "ContentHarness.h"
#include "engine/content/LevelValidator.h"

using namespace bl;

namespace {

// The asset root and the resource cache are shared by the whole process. The cache is cleared on
// both switches, so that an asset loaded under one root is not served under the other.
class LevelValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::SetAssetRoot(BUSLINE_REPO_DIR "/tests/engine/content/fixtures");
        Resources::ClearCache();
    }
    void TearDown() override {
        Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
        Resources::ClearCache();
    }
};

// Each broken fixture gives exactly one error, naming its file, the JSON element and the problem.
struct BrokenCase {
    const char* what;
    // Selects ValidateWorld when true and ValidateLevel when false.
    bool world;
    const char* name;
    // Matched as a part of the reported file, so the error may carry a longer path.
    const char* file;
    // Compared exactly. Indices count from zero: /children/1/components/0/points is the point list
    // of the second child's first component.
    const char* jsonPath;
    const char* message;
};

TEST_F(LevelValidatorTest, EachBrokenFixtureNamesFileElementAndFault) {
    const BrokenCase cases[] = {
        {"no start marker", false, "Level/Level_NoStart", "Level_NoStart.json", "/children",
         "no start marker"},
        {"one-point spline", false, "Level/Level_OnePoint", "Level_OnePoint.json",
         "/children/1/components/0/points", "Spline on 'Level_OnePoint/Route' has 1 point"},
        {"finish without trigger", false, "Level/Level_SolidFinish", "Level_SolidFinish.json",
         "/children/1/components", "no trigger collider"},
        {"no finish", false, "Level/Level_NoFinish", "Level_NoFinish.json", "/children", "no finish"},
        {"no fall zone", true, "World_NoFall", "World_NoFall.json", "/objects", "no fall zone"},
        {"mesh collider without triangles", true, "World_EmptyMesh", "World_EmptyMesh.json",
         "/objects/0/children/0/components/0/indices", "MeshCollider on 'Roads/Bridge' has no triangles"},
        {"fall zone that is not a trigger", true, "World_SolidFall", "World_SolidFall.json",
         "/objects/0/components/1", "FallZone on 'FallZone' has no trigger collider"},
        {"route point out of range", false, "Level/Level_FarRoute", "Level_FarRoute.json",
         "/children/1/components/0/points/1", "each within 100000 m"},
        {"route too long", false, "Level/Level_LongRoute", "Level_LongRoute.json",
         "/children/1/components/0/points", "is 180000 m long; a route may be at most 20000 m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadResult r = c.world ? ValidateWorld(c.name) : ValidateLevel(c.name);
        // Exactly one error also means that a fault must not set off follow-on errors. It is an
        // ASSERT because errors[0] is read next; a wrong count ends the test and skips the
        // remaining cases.
        ASSERT_EQ(r.errors.size(), 1u) << r.ToString();
        const LoadError& e = r.errors[0];
        EXPECT_NE(e.file.find(c.file), std::string::npos) << e.ToString();
        EXPECT_EQ(e.jsonPath, c.jsonPath) << e.ToString();
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.ToString();
    }
}

TEST_F(LevelValidatorTest, GoodLevelAndWorldPassIncludingFinishFromNestedTemplate) {
    // The second call, which builds the failure text, runs only if the expectation fails.
    EXPECT_TRUE(ValidateLevel("Level/Level_002").Ok()) << ValidateLevel("Level/Level_002").ToString();
    EXPECT_TRUE(ValidateWorld("World_Ok").Ok()) << ValidateWorld("World_Ok").ToString();
}

TEST_F(LevelValidatorTest, MissingFilesAreErrorsNotPasses) {
    LoadResult level = ValidateLevel("Level/Level_404");
    ASSERT_FALSE(level.Ok());
    EXPECT_NE(level.errors[0].message.find("Level/Level_404"), std::string::npos);
    EXPECT_FALSE(ValidateWorld("World_404").Ok());
}

TEST_F(LevelValidatorTest, TableChecksEveryRowsWorldAndTemplateOnce) {
    LoadResult r = ValidateLevelTable("Table/Mixed");
    // World_NoFall (row 2) has no fall zone; template 9 (row 3) does not exist;
    // World_Ok and Level_002 are shared by rows and pass.
    ASSERT_EQ(r.errors.size(), 2u) << r.ToString();
    EXPECT_NE(r.ToString().find("World_NoFall"), std::string::npos);
    EXPECT_NE(r.ToString().find("Level/Level_009"), std::string::npos);

    // A table without rows is itself an error; otherwise it would pass with nothing checked.
    LoadResult empty = ValidateLevelTable("Table/Empty");
    ASSERT_EQ(empty.errors.size(), 1u);
    EXPECT_NE(empty.errors[0].message.find("no rows"), std::string::npos);
}

TEST_F(LevelValidatorTest, TableNumbersBeyondIntAreErrorsNotWrapped) {
    std::vector<LevelTableRow> rows;
    // Uses the reader directly, so the one error is about the number itself, and its path names
    // the Num of the first row.
    LoadResult r = ReadLevelTable("Table/Overflow", rows);
    ASSERT_EQ(r.errors.size(), 1u) << r.ToString();
    EXPECT_EQ(r.errors[0].jsonPath, "/LevelDatas/0/Num");
    EXPECT_NE(r.errors[0].message.find("out of range"), std::string::npos);
}

TEST_F(LevelValidatorTest, DeepTreesStopAtTheDepthLimit) {
    const std::string dir = std::string(BUSLINE_REPO_DIR) + "/tests/engine/content/fixtures";
    std::string deep = R"({"name": "Deep", "children": [)";
    // Each opener adds an object and its children array, and the loop below closes them in pairs.
    // The JSON is therefore well formed, and its only fault is the depth of 50000 levels.
    for (int i = 0; i < 50000; ++i)
        deep += R"({"children": [)";
    for (int i = 0; i < 50000; ++i)
        deep += "]}";
    deep += "]}";
    const std::string tmp = ::testing::TempDir() + "busline_deep_assets";
    // The name Level/Level_Deep is looked up below the asset root, so the temporary root needs a
    // Level folder of its own.
    std::filesystem::create_directories(tmp + "/Level");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the validator opens it.
    std::ofstream(tmp + "/Level/Level_Deep.json") << deep;
    Paths::SetAssetRoot(tmp);
    LoadResult r = ValidateLevel("Level/Level_Deep");
    // Removed before the checks, because a failed ASSERT returns at once and would leave the
    // folder behind.
    std::filesystem::remove_all(tmp);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.ToString().find("nest more than"), std::string::npos) << r.errors.front().ToString();
}

TEST_F(LevelValidatorTest, TemplatePathsPadToThreeDigits) {
    // Three digits is a minimum width: 7 becomes 007, while 1234 keeps all four digits.
    EXPECT_EQ(LevelTemplatePath(7), "Level/Level_007");
    EXPECT_EQ(LevelTemplatePath(42), "Level/Level_042");
    EXPECT_EQ(LevelTemplatePath(1234), "Level/Level_1234");
}

TEST(ShippedContent, LevelTableWorldsAndLevelsValidate) {
    // This test does not use the fixture class, so it switches the root and clears the cache
    // itself.
    Paths::SetAssetRoot(Paths::SourceAssetRoot());
    Resources::ClearCache();
    LoadResult r = ValidateLevelTable("Table/LevelTable_LevelDatas_a");
    EXPECT_TRUE(r.Ok()) << r.ToString();
    std::vector<LevelTableRow> rows;
    ASSERT_TRUE(ReadLevelTable("Table/LevelTable_LevelDatas_a", rows).Ok());
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].World, "World_01");
    EXPECT_EQ(rows[0].Num, 1);
    Paths::SetAssetRoot(BUSLINE_BUILD_ASSETS);
    Resources::ClearCache();
}

} // namespace
