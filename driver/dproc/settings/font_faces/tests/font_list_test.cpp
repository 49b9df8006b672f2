// The font-family list the font choosers fill from an enumeration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_faces/font_list.h"

namespace {

// Copies at most LF_FACESIZE - 1 characters, so the zeroed last one still ends the name.
LOGFONTW Face(const std::u16string& face, LONG height = 0) {
  LOGFONTW lf{};
  face.copy(lf.lfFaceName, LF_FACESIZE - 1);
  lf.lfHeight = height;
  return lf;
}

// Follows the links from the head, so the result shows the order of the nodes as well as their
// names.
std::vector<std::u16string> Names(const FontList& list) {
  std::vector<std::u16string> names;
  for (const FontListNode* n = list.head; n; n = n->next) names.push_back(n->name);
  return names;
}

TEST(FontList, KeepsEachNameOnceInOrderAdded) {
  FontList list;
  FontList_Construct(&list);
  const LOGFONTW first = Face(u"Arial", 10), second = Face(u"Arial", 20), lower = Face(u"arial");
  FontList_Add(&list, u"Verdana", &first);
  FontList_Add(&list, u"Arial", &first);
  FontList_Add(&list, u"Arial", &second);
  FontList_Add(&list, u"arial", &lower);
  // 63 characters fit whole, while 70 are cut to 64. The 71 characters added afterwards differ
  // only beyond the cut, so seven additions leave five nodes.
  const std::u16string longest(63, u'W'), tooLong(70, u'X');
  FontList_Add(&list, longest.c_str(), &first);
  FontList_Add(&list, tooLong.c_str(), &first);
  FontList_Add(&list, (tooLong + u"Y").c_str(), &first);  // equal to the one before once cut
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Verdana", u"Arial", u"arial", longest, tooLong.substr(0, 64)}));
  // The second node is "Arial", added with height 10 and then again with 20.
  EXPECT_EQ(list.head->next->logFont.lfHeight, 10) << "the first addition's font stays";

  // Bit 0 must be clear here, since the list is a local object and may not be deleted.
  EXPECT_EQ(FontList_Destroy(&list, 0), &list);
  EXPECT_EQ(list.head, nullptr);
  FontList_Add(&list, u"Georgia", &first);  // still usable
  EXPECT_EQ(Names(list), std::vector<std::u16string>{u"Georgia"});
}

// The type bits are tested separately: TrueType is required, and the device bit refuses a face
// even when TrueType is set. The three special characters count only in first place, so "A@" is
// offered.
TEST(FontList, OffersTrueTypeSystemFacesOnly) {
  struct Case {
    const char16_t* face;
    DWORD type;
    bool offered;
  } cases[] = {{u"Arial", TRUETYPE_FONTTYPE, true},
               {u"Arial", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE, false},
               {u"Arial", RASTER_FONTTYPE, false},
               {u"Arial", 0, false},
               {u"@Gothic", TRUETYPE_FONTTYPE, false},
               {u"&Odd", TRUETYPE_FONTTYPE, false},
               {u"$Odd", TRUETYPE_FONTTYPE, false},
               {u"A@", TRUETYPE_FONTTYPE, true}};
  for (const Case& c : cases) {
    const LOGFONTW lf = Face(c.face);
    EXPECT_EQ(FontList_Offers(&lf, c.type), c.offered) << std::string(c.face, c.face + 2) << " " << c.type;
  }
}

}  // namespace
