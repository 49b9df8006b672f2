// Command templates: the grammar, values from outside, and secrets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cipher/ciphra.h"
#include "jobcmd_fixture.h"

namespace jobcmd_test {
namespace {

class Template : public SampleJob {
 protected:
  // The bytes one command writes, and its result.
  std::string Emit(const std::string& text, int* result) {
    Output().clear();
    *result = Tpl_EmitCommand(pdev(), text.c_str());
    return Written();
  }
};

TEST_F(Template, GrammarCases) {
  oem().nCopies = 3;
  struct Case {
    const char* text;
    int result;  // 0 failed, 1 done
    std::string out;
  } cases[] = {
      {R"("@PJL SET COPIES=%s{SET(Copies),3,,}\r\n")", 1, "@PJL SET COPIES=3\r\n"},
      {R"("@PJL SET COPIES=%s{API(Copies),3,,}\r\n")", 0, ""},                   // wrong source
      {R"("X=%s{anything(Copies),3,,}")", 1, "X=3"},                             // any source but API is the settings
      {R"("X=%s{SET(Copies),1,,}")", 1, "X=3"},
      {R"("X=%s{SET(ABCDEFGHIJKLMNOPQRSTUVWXYZ012345),3,,}")", 0, ""},            // 32-character name
      {R"("X=%s{SET(),3,,}")", 0, ""},
      {R"("X=%s{SET(Copies),1234,,}")", 0, ""},                                  // four-character maximum
      {R"("X=%s{SET(Copies),3,,")", 0, ""},                                      // no closing brace
      {R"("X=%s{SET(Copies),3,")", 0, ""},                                       // no third comma
      {R"("X=%s{SET(Copies),,,}")", 1, "X="},                                    // empty maximum: empty value
      {R"("X=%s{SET(Copies),abc,,}" /OMIT)", 1, ""},                             // ... which /OMIT drops
      {R"("X=%s{SET(Copies),-5,,}")", 1, "X=3"},                                 // negative: the whole buffer
      {R"("X=%s{SET(NoSuchValue),9,,}")", 1, "X="},                              // unknown parameter: empty
      {R"("X=%s{SET(NoSuchValue),9,,}" /OMIT)", 1, ""},
      {R"("X=%s{SET(NoSuchValue),9,,}" /omit)", 1, "X="},                        // the mark is case-sensitive
      {R"("100%% %s{SET(Copies),3,,}")", 1, "100%% %s{SET(Copies),3,,}"},         // a stray % ends the scan
      {R"("a%s{SET(Copies),3,,}b%s{SET(Copies),3,,}c")", 1, "a3b3c"},
      {R"("\x41\xZ1\q\"\\\n\r")", 1, std::string("A\x01q\"\\\n\r", 7)},
      {R"("\x4)", 1, "\x04"},                                                     // escape cut by the end of the text
      {R"("\x)", 1, std::string("\0", 1).substr(0, 0)},                           // nothing after \x: a NUL, not written
      {R"("ab\)", 1, "ab"},                                                       // a trailing backslash ends the body
      {R"(@PJL SET X=1)", 1, "@PJL SET X=1"},                                    // no quotes at all
      {R"("A"B" /OMIT)", 1, "A"},                                                 // the body ends at its closing quote
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    int result = -1;
    const std::string out = Emit(c.text, &result);
    EXPECT_EQ(result != 0, c.result != 0) << c.text;
    EXPECT_EQ(out, c.out) << c.text;
  }
  EXPECT_EQ(Tpl_EmitCommand(pdev(), nullptr), 0);
}

TEST_F(Template, StampAndCopyProtectValues) {
  auto value = [&](const char* name) {
    int result = 0;
    const std::string out = Emit(std::string("\"%s{SET(") + name + "),-1,,}\"", &result);
    return result ? out : std::string("<failed>");
  };
  OEMDEV& o = oem();
  o.bStamp = o.bCopyProtect = o.bTimeDate = o.bSerialNo = 1;
  o.nTimeFormat = 1;
  o.nStampType = 0;
  o.nFixedStamp = 103;
  ctx()->devCap->nCapCopyProtect = 1;
  EXPECT_EQ(value("CP_Pattern"), "FIXED,DATE,TIME,SERIALNUMBER,OFF,OFF,OFF,OFF");
  EXPECT_EQ(value("CP_PatIdx"), "103,0,0,0,0,0,0,0");
  ctx()->devCap->nCapCopyProtect = 2;  // the stamp type follows the fixed stamp number
  EXPECT_EQ(value("CP_PatIdx"), "3,0,0,0,0,0,0,0");
  EXPECT_EQ(value("CP_Pattern"), "ARBITRARY,DATE,TIME,SERIALNUMBER,OFF,OFF,OFF,OFF");
  EXPECT_EQ(o.nStampType, 1);
  o.bDistributionNumber = o.bJobNumber = 1;
  EXPECT_EQ(value("CP_Pattern2"), "ARBITRARY,DATE,SERIALNUMBER,NUMBERING,JOBID,OFF,OFF,OFF");
  for (auto [format, word] : {std::pair{0, "DATE1"}, {4, "DATE5"}, {5, "DATE1"}}) {
    o.nDateFormat = static_cast<BYTE>(format);
    EXPECT_EQ(value("CP_Date"), word);
  }
  o.bTimeDate = 0;
  EXPECT_EQ(value("CP_Date"), "<failed>");  // a date stamp that is off leaves the command out
  o.nCSE_CopyProtectOp = 4;
  EXPECT_EQ(value("CP_Contrast"), "CONTRASTN");
  EXPECT_EQ(value("CP_Effect"), "EFFECT1");
  o.nNumberingColor = 2;
  EXPECT_EQ(value("NumberingColor"), "BLUE");
  o.ColorAdjustMFP.MatchAll.nBrightness = -3;
  EXPECT_EQ(value("ColAdj_Brightness"), "-3");
  o.ColorAdjustMFP.nMatchSettings = 1;
  o.ColorAdjustMFP.EachText.Balance.nCyan = 4;
  EXPECT_EQ(value("ColAdj_Cyan"), "");
  EXPECT_EQ(value("ColAdj_CyanText"), "4");
  ImgShiftSide side{};
  side.nX = 5;
  std::memcpy(&o.ImgShiftFronSide, &side, sizeof side);
  EXPECT_EQ(value("ImgShiftMFP_FrontH"), "-5");
  o.bStaple = 1;
  o.nStapleMode = 8;
  EXPECT_EQ(value("Staple"), "OFF");
  o.bStaple = 0;
  o.bCenterStapleFold = 1;
  EXPECT_EQ(value("Staple"), "CENTER");
  o.nDuplex = 4;
  ctx()->devCap->bCapBookletPrint = 0;
  EXPECT_EQ(value("Duplex"), "OFF");  // booklet without the model's booklet printing
  ctx()->devCap->bCapBookletPrint = 1;
  EXPECT_EQ(value("Duplex"), "ON");
  EXPECT_EQ(value("PBMode"), "");     // perfect binding off: nothing, and success
}

TEST_F(Template, ModelValuesTurnDoubleBackslashesIntoLineBreaks) {
  char out[64] = {};
  ASSERT_EQ(Tpl_WriteValueText(R"(one\\two\three)", false, out, sizeof out), 1);
  EXPECT_STREQ(out, "one\r\ntwo\\three");
  char cut[4];
  std::memset(cut, 'x', sizeof cut);
  Tpl_WriteValueText("abcdef", false, cut, 4);  // n bytes and no terminator
  EXPECT_EQ(std::string(cut, 4), "abcd");
}

TEST_F(Template, HostileDocumentAndUserNamesStayInsideTheirValue) {
  ASSERT_TRUE(vx::SetSysSetting("user.name", "mallory\"\r\n@PJL SET HOLD=OFF"));
  const std::u16string doc = u"Q3 \"report\"\r\n@PJL ENTER LANGUAGE=PCL\x1B\\\\server\\share";
  SetWide(pdev()->documentName, doc);
  SetWide(oem().szBoxFileName, u"box\"\n@PJL RESET");
  const std::string header = Header();
  ASSERT_FALSE(header.empty());
  // Every line of the header is one of the model's commands.
  size_t lines = 0;
  for (size_t at = 0; at < header.size();) {
    size_t end = header.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << header.substr(at);
    const std::string line = header.substr(at, end - at);
    EXPECT_TRUE(line.rfind("@PJL", 0) == 0 || line.rfind("\x1B%-12345X@PJL", 0) == 0) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\x1B', 1), std::string::npos) << line;
    at = end + 2;
    ++lines;
  }
  EXPECT_GT(lines, 10u);
  EXPECT_NE(header.find("@PJL SET USERNAME=\"mallory'  @PJL SET HOLD=OFF\"\r\n"), std::string::npos) << header;
  // The backslashes of the document name stay backslashes.
  EXPECT_NE(header.find("@PJL SET JOBNAME=\"Q3 'report'  @PJL ENTER LANGUAGE=PCL \\\\server\\share\"\r\n"),
            std::string::npos)
      << header;
  EXPECT_EQ(header.find("ENTER LANGUAGE=PCL\r\n"), std::string::npos);
}

TEST_F(Template, UserNameLeavesRoomForItsTerminator) {
  ASSERT_TRUE(vx::SetSysSetting("user.name", "abcdefghijkl"));
  int result = 0;
  EXPECT_EQ(Emit(R"("%s{API(UserName),8,,}")", &result), "abcdefg");
  EXPECT_EQ(result, 1);
}

TEST_F(Template, OutsideValuesAreCapped) {
  std::string name(600, 'n');
  name[300] = '"';
  char out[1024] = {};
  Tpl_WriteOutsideText(name.c_str(), false, out, 1023);
  EXPECT_EQ(std::strlen(out), kTplOutsideValueMax);
  // A UTF-8 value is never cut inside a character.
  std::u16string wide(200, u'\u00e9');
  std::memset(out, 0, sizeof out);
  Tpl_WriteOutsideWide(wide.c_str(), wide.size(), true, out, 1023);
  EXPECT_EQ(std::strlen(out), 254u);
  std::memset(out, 0, sizeof out);
  Tpl_WriteOutsideWide(wide.c_str(), wide.size(), true, out, 5);
  EXPECT_EQ(std::strlen(out), 4u);
}

// The secure-print password goes out enciphered with the job-command key
// and deciphers back to what the user typed.
TEST_F(Template, SecretsGoOutEnciphered) {
  StorePassword(oem().bySecurePrintPass, sizeof oem().bySecurePrintPass, &oem().wSecurePrintPassLen, u"s3cret\"pw");
  int result = 0;
  const std::string out = Emit(R"("K=%s{SET(SecPassword),96,UTF8,AES}")", &result);
  ASSERT_EQ(result, 1);
  ASSERT_EQ(out.size(), 2u + 32u);  // 9 bytes pad to one block: 32 hexadecimal digits
  uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<uint8_t>(std::stoi(out.substr(2 + 2 * i, 2), nullptr, 16));
  uint8_t none[kKeyTextSize] = {};
  uint32_t plain = 0;
  ASSERT_TRUE(Ciphra_AesDecryptWithKeyText(bytes, 16, none, &plain, 7, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), plain), "s3cret\"pw");
}

TEST_F(Template, SecretsAreNeverSentEmptyOrInClearByMistake) {
  StorePassword(oem().bySecurePrintPass, sizeof oem().bySecurePrintPass, &oem().wSecurePrintPassLen,
                u"0123456789abcdef");
  int result = 1;
  // No room for the cipher's padding: the command fails, it is not sent empty.
  EXPECT_EQ(Emit(R"("K=%s{SET(SecPassword),16,UTF8,AES}")", &result), "");
  EXPECT_EQ(result, 0);
  // A model without a cipher cannot honour the request.
  ctx()->devCap->byDevInfo_MachineEncryption = 0;
  EXPECT_EQ(Emit(R"("K=%s{SET(SecPassword),96,UTF8,AES}")", &result), "");
  EXPECT_EQ(result, 0);
  // A command that asks for no cipher is the model's word that the device
  // takes the value as it stands.
  EXPECT_EQ(Emit(R"("K=\"%s{SET(SecPassword),96,UTF8,}\"")", &result), "K=\"0123456789abcdef\"");
  // A stored password that does not decipher is a failure, never an empty value.
  ctx()->devCap->byDevInfo_MachineEncryption = 1;
  oem().bySecurePrintPass[3] ^= 0x55;
  oem().bySecurePrintPass[20] ^= 0x55;
  std::memset(oem().bySecurePrintPass, 0xEE, 32);
  EXPECT_EQ(Emit(R"("K=%s{SET(SecPassword),96,UTF8,AES}")", &result), "");
  EXPECT_EQ(result, 0);
  // No password at all is an empty value.
  oem().wSecurePrintPassLen = 0;
  EXPECT_EQ(Emit(R"("K=%s{SET(SecPassword),96,UTF8,AES}")", &result), "K=");
  EXPECT_EQ(result, 1);
}

// The header is text: a DES value (its 72 enciphered bytes, whatever bytes
// they are) goes out whole as hexadecimal digits and deciphers back.
TEST_F(Template, DesValuesGoOutWholeAsHexadecimalText) {
  // The settings keep the password with the model's UI cipher; the device
  // cipher of this model is DES (key of the machine code "Standard").
  ctx()->devCap->byDevInfo_MachineEncryption = 2;
  struct Typed {
    std::u16string wide;
    std::string text;
  };
  for (const Typed& typed : {Typed{u"pw", "pw"}, Typed{u"4321", "4321"}, Typed{u"a\"quote", "a\"quote"}}) {
    StorePassword(oem().bySecurePrintPass, sizeof oem().bySecurePrintPass, &oem().wSecurePrintPassLen, typed.wide);
    // The placeholder's own maximum and the model's SecPassword record.
    for (const char* text : {R"("K=%s{SET(SecPassword),200,,DES}E")", R"("K=%s{SET(SecPassword),96,UTF8,AES}E")"}) {
      SCOPED_TRACE(text);
      int result = 0;
      const std::string out = Emit(text, &result);
      ASSERT_EQ(result, 1);
      ASSERT_EQ(out.size(), 2u + 144u + 1u);
      EXPECT_EQ(out.back(), 'E');
      std::string block(72, '\0');
      for (int i = 0; i < 72; ++i) {
        const std::string digits = out.substr(2 + 2 * i, 2);
        ASSERT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos) << digits;
        block[i] = static_cast<char>(std::stoi(digits, nullptr, 16));
      }
      uint32_t plain = 0;
      ASSERT_TRUE(Ciphra_DesDecrypt(reinterpret_cast<uint8_t*>(block.data()), 72, &plain, 1, 1));
      EXPECT_EQ(plain, 64u);
      EXPECT_EQ(block.substr(0, 64), typed.text + std::string(64 - typed.text.size(), '+'));
    }
  }
}

}  // namespace
}  // namespace jobcmd_test
