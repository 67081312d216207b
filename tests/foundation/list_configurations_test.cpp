/*
 * Checks the column titles of five list grids against the DATATBLCFG resources built into the test
 * program. A grid's resource is read whole as text, by the length the resource itself gives, and
 * its quoted titles are then looked up one after another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/resources.h"

namespace {

std::string Configuration(const char* name) {
    HRSRC found = FindResource(nullptr, name, "DATATBLCFG");
    if (!found)
        return "";
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return std::string(bytes, SizeofResource(nullptr, found));
}

TEST(ListConfigurations, EachGridFindsItsColumnsByItsWindowText) {
    const struct {
        const char* name;
        std::vector<const char*> titles;
    } grids[] = {
        {"DICListProj", {"\"Name\"", "\"Code\"", "\"N\""}},
        {"DICListModl", {"\"Name\"", "\"Code\"", "\"N\""}},
        {"DICListSubm", {"\"Name\"", "\"Code\"", "\"Author\"", "\"P\"", "\"N\""}},
        {"DTSbmList", {"\"Name\"", "\"Code\"", "\"Author\"", "\"P\"", "\"N\""}},
        {"DICListUser", {"\"User name\"", "\"Full name\"", "\"Profile\"", "\"L\""}},
    };
    for (const auto& grid : grids) {
        const std::string text = Configuration(grid.name);
        ASSERT_FALSE(text.empty()) << grid.name;
        size_t at = 0;
        for (const char* title : grid.titles) {  // in column order
            // The search starts from the previous hit, so a title standing too early is missed.
            // After a miss `at` is npos and the grid's later titles fail too.
            at = text.find(std::string("title=") + title, at);
            EXPECT_NE(at, std::string::npos) << grid.name << " " << title;
        }
    }
}

}  // namespace
