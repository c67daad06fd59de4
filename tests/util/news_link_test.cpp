// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/news_link.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

NewsLinkFault FaultOf(const std::string& link) {
  return ParseNewsLink(link).fault;
}

// --- As RFC 5538 writes them ---------------------------------------------------------------------

TEST(NewsLink, NamesAGroup) {
  const NewsLink link = ParseNewsLink("news:example.group.this");
  EXPECT_EQ(link.fault, NewsLinkFault::kNone);
  EXPECT_EQ(link.group, u"example.group.this");
  EXPECT_EQ(link.server, "");
  EXPECT_EQ(link.port, 0);
  EXPECT_EQ(link.message_id, "");
  EXPECT_EQ(link.number, std::nullopt);
}

TEST(NewsLink, NamesAnArticle) {
  const NewsLink link = ParseNewsLink("news:ab.cd@example.com");
  EXPECT_EQ(link.fault, NewsLinkFault::kNone);
  EXPECT_EQ(link.message_id, "<ab.cd@example.com>");
  EXPECT_EQ(link.group, u"");
}

TEST(NewsLink, NamesAServer) {
  NewsLink link = ParseNewsLink("news://news.server.example/example.group.this");
  EXPECT_EQ(link.server, "news.server.example");
  EXPECT_EQ(link.port, 0);
  EXPECT_EQ(link.group, u"example.group.this");
  link = ParseNewsLink("news://news.server.example:8119/ab.cd@example.com");
  EXPECT_EQ(link.server, "news.server.example");
  EXPECT_EQ(link.port, 8119);
  EXPECT_EQ(link.message_id, "<ab.cd@example.com>");
}

TEST(NewsLink, NamesAnArticleByItsNumber) {
  NewsLink link = ParseNewsLink("nntp://news.server.example/example.group.this/12345");
  EXPECT_EQ(link.fault, NewsLinkFault::kNone);
  EXPECT_EQ(link.server, "news.server.example");
  EXPECT_EQ(link.group, u"example.group.this");
  EXPECT_EQ(link.number, 12345U);
  link = ParseNewsLink("nntp://news.server.example:119/example.group.this");
  EXPECT_EQ(link.number, std::nullopt);
  EXPECT_EQ(link.port, 119);
}

TEST(NewsLink, AllGroupsAndPatternsAreNoSingleGroup) {
  for (const char* text :
       {"news:*", "news:", "news:example.group.*", "news://news.server.example/*",
        "news://news.server.example/", "news://news.server.example",
        "news://wild.server.example/example.group.th%3Fs", "news:a.%2A", "nntp://host/",
        "nntp://host", "nntp://host/a.*"}) {
    EXPECT_EQ(FaultOf(text), NewsLinkFault::kNoSingleGroup) << text;
  }
}

TEST(NewsLink, EncodedCharactersOfAMessageIdAreDecoded) {
  EXPECT_EQ(ParseNewsLink("news:a%2Fb%23c%25@d").message_id, "<a/b#c%@d>");
  EXPECT_EQ(ParseNewsLink("news:%22a%5C%22b%22@%5B127.0.0.1%5D").message_id,
            "<\"a\\\"b\"@[127.0.0.1]>");
  EXPECT_EQ(ParseNewsLink("news:a%40b").message_id, "<a@b>");
}

// --- As they are met as well ---------------------------------------------------------------------

TEST(NewsLink, SchemeAndHostAreOfEitherCaseAndKept) {
  const NewsLink link = ParseNewsLink("NNTP://News.Example/Comp.Test/7");
  EXPECT_EQ(link.server, "News.Example");
  EXPECT_EQ(link.group, u"Comp.Test");
  EXPECT_EQ(ParseNewsLink("nEwS:a").group, u"a");
}

TEST(NewsLink, MessageIdMayStandInItsBrackets) {
  EXPECT_EQ(ParseNewsLink("news:<a@b>").message_id, "<a@b>");
  EXPECT_EQ(ParseNewsLink("news:%3Ca@b%3E").message_id, "<a@b>");
  for (const char* text : {"news:<a@b", "news:a@b>", "news:<<a@b>>", "news:a<@b"}) {
    EXPECT_EQ(FaultOf(text), NewsLinkFault::kDamaged) << text;
  }
}

TEST(NewsLink, MessageIdMayHoldMoreThanOneAt) {
  EXPECT_EQ(ParseNewsLink("news:a@b@c").message_id, "<a@b@c>");
}

TEST(NewsLink, AddressOfTheNewProtocolStandsInBrackets) {
  const NewsLink link = ParseNewsLink("news://[2001:db8::7]:563/a.b");
  EXPECT_EQ(link.server, "2001:db8::7");
  EXPECT_EQ(link.port, 563);
  EXPECT_EQ(ParseNewsLink("news://[::1]/a").server, "::1");
  for (const char* text : {"news://[::1/a", "news://[]/a", "news://[::g]/a", "news://[::1]x/a",
                           "news://2001:db8::7/a"}) {
    EXPECT_EQ(FaultOf(text), NewsLinkFault::kDamaged) << text;
  }
}

TEST(NewsLink, UserBeforeTheHostIsLeftOut) {
  const NewsLink link = ParseNewsLink("news://ann:secret@host:119/a.b");
  EXPECT_EQ(link.server, "host");
  EXPECT_EQ(link.group, u"a.b");
  EXPECT_EQ(ParseNewsLink("news://trusted.example@evil.example/a").server, "evil.example");
}

TEST(NewsLink, EmptyPortIsNone) {
  EXPECT_EQ(ParseNewsLink("news://host:/a").port, 0);
  EXPECT_EQ(ParseNewsLink("news://host:/a").fault, NewsLinkFault::kNone);
}

TEST(NewsLink, GroupsInOtherLettersComeAsUtf8) {
  EXPECT_EQ(ParseNewsLink("news:gr%C3%BCppe").group, u"gr\u00FCppe");
  EXPECT_EQ(ParseNewsLink("news:gr\xC3\xBCppe").group, u"gr\u00FCppe");
}

TEST(NewsLink, GroupThatLooksLikeAnOptionIsAGroup) {
  EXPECT_EQ(ParseNewsLink("news:--help").group, u"--help");
  EXPECT_EQ(ParseNewsLink("news:-platform").group, u"-platform");
  EXPECT_EQ(ParseNewsLink("news:comp.lang.c++").group, u"comp.lang.c++");
}

// --- Bad input -----------------------------------------------------------------------------------

TEST(NewsLink, OtherSchemesAreRefused) {
  for (const char* text :
       {"", "news", "http://x/", "snews:a", "newsx:a", " news:a", "nntp", "--help", "mailto:a@b"}) {
    EXPECT_FALSE(IsNewsLink(text)) << text;
    EXPECT_EQ(FaultOf(text), NewsLinkFault::kDamaged) << text;
  }
  EXPECT_TRUE(IsNewsLink("News:"));
  EXPECT_TRUE(IsNewsLink("nntP:x"));
}

TEST(NewsLink, ControlsBlanksAndBadBytesAreRefused) {
  for (const std::string text :
       {"news:a%00b", "news:a%0D%0Ab", "news:a\nb", "news:a b", "news:a%20b", "news:a\tb",
        "news:a%7F", "news:a@b%0A", "news:a%20b@c", "news:a@b\x7F", "news:gr\xFCppe", "news:a%FF",
        "news:%C3", "news:a%C2%85", "news:a%C2%A0b", "news:\xC3\xA9@b", "news://ho%0Ast/a",
        "news://h\xC3\xB6st/a", "news:a\xEF\xBF\xBD"}) {
    EXPECT_EQ(FaultOf(text), NewsLinkFault::kDamaged) << text;
  }
  EXPECT_EQ(FaultOf(std::string("news:a\0b", 8)), NewsLinkFault::kDamaged);
  EXPECT_EQ(FaultOf(std::string("news:a@\0b", 9)), NewsLinkFault::kDamaged);
}

TEST(NewsLink, BrokenEncodingIsRefused) {
  for (const char* text : {"news:a%", "news:a%4", "news:%zz", "news:a%@b", "nntp://h/%g0/1"}) {
    EXPECT_EQ(FaultOf(text), NewsLinkFault::kDamaged) << text;
  }
}

TEST(NewsLink, WhatNoNameHoldsIsRefused) {
  for (const char* text :
       {"news:a,b", "news:a%2Cb", "news:a/b", "news:a%2Fb", "news:a#b", "news:\"a\"", "news:a<b",
        "news:a[1]", "news:a%5Cb", "news:a|b", "nntp://h/a%40b", "nntp://h/a@b"}) {
    EXPECT_EQ(FaultOf(text), NewsLinkFault::kDamaged) << text;
  }
}

TEST(NewsLink, HalfAMessageIdIsRefused) {
  for (const char* text : {"news:@", "news:a@", "news:@b", "news:<@b>", "news:<>", "news:<"}) {
    EXPECT_EQ(FaultOf(text), NewsLinkFault::kDamaged) << text;
  }
}

TEST(NewsLink, BadServersAndPortsAreRefused) {
  for (const char* text :
       {"news:///a", "news://:119/a", "news://host:0/a", "news://host:65536/a",
        "news://host:99999999999999999999/a", "news://host:1x/a", "news://host:-1/a",
        "news://host:+1/a", "news://ho st/a", "news://ho%41st/a", "news://a@/b", "nntp:a.b",
        "nntp:/host/a", "nntp:", "nntp:///a/1"}) {
    EXPECT_EQ(FaultOf(text), NewsLinkFault::kDamaged) << text;
  }
  EXPECT_EQ(ParseNewsLink("news://host:65535/a").port, 65535);
  EXPECT_EQ(FaultOf("news://" + std::string(254, 'h') + "/a"), NewsLinkFault::kDamaged);
}

TEST(NewsLink, NumbersHaveSixteenDigitsAtMost) {
  EXPECT_EQ(ParseNewsLink("nntp://h/a/9999999999999999").number, 9999999999999999U);
  for (const char* text : {"nntp://h/a/", "nntp://h/a/10000000000000000", "nntp://h/a/1x",
                           "nntp://h/a/-1", "nntp://h/a/1/", "nntp://h/a/1/2", "nntp://h//1"}) {
    EXPECT_NE(FaultOf(text), NewsLinkFault::kNone) << text;
  }
}

TEST(NewsLink, LengthIsLimited) {
  const std::string longest = "news:" + std::string(kLongestNewsLink - 5, 'a');
  EXPECT_EQ(FaultOf(longest), NewsLinkFault::kNone);
  EXPECT_EQ(FaultOf(longest + "a"), NewsLinkFault::kTooLong);
  EXPECT_EQ(FaultOf(std::string(1 << 20, '%')), NewsLinkFault::kTooLong);
}

TEST(NewsLink, FaultyOnesHaveNothingElse) {
  const NewsLink link = ParseNewsLink("nntp://host:119/a b/7");
  EXPECT_EQ(link.server, "");
  EXPECT_EQ(link.group, u"");
  EXPECT_EQ(link.number, std::nullopt);
}

}  // namespace
}  // namespace quillet
