#!/usr/bin/env python3
"""Writes the three text tables res/texts/WordConfig{CN,TW,EN}.json from one list.

Each entry gives English and simplified Chinese; traditional Chinese is converted from the simplified text
(tools/gen_data.py holds the character table) unless an entry gives it. The file format is in docs/TEXTS.md.
Run from the repository root:  python3 tools/gen_texts.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from gen_data import tw  # noqa: E402
import things  # noqa: E402

GREEN, RED, GOLDEN = 2680104, 16646144, 16774504

# Texts that name one of the game's things, written from the catalog (tools/things.py): the key, and whether
# the name stands inside a sentence in lower case ("Not enough oil").
THING_TEXTS = {
    503: ("tankkind.1", False), 504: ("tankkind.2", False), 505: ("tankkind.3", False), 506: ("tankkind.4", False),
    1016: ("tankkind.1", False), 1410: ("tankkind.1", False), 1411: ("tankkind.2", False),
    1412: ("tankkind.3", False), 1413: ("tankkind.4", False),
    1701: ("currency.gold", False), 9898: ("currency.gold", False),
    # The resource words stand alone as reward names too, so they keep the catalog's capital.
    435: ("resource.5", False), 2200: ("resource.3", False), 2201: ("resource.2", False),
    2202: ("resource.4", False), 2203: ("resource.1", False), 9106: ("resource.1", False), 9107: ("resource.3", False),
    9108: ("resource.2", False), 9128: ("resource.4", False), 9437: ("resource.5", False),
    # A mine on the map and in the base is the building of its resource.
    1702: ("building.5", False), 1703: ("building.1", False), 1704: ("building.2", False),
    1705: ("building.3", False), 1706: ("building.4", False),
    1840: ("currency.energy", False), 1839: ("exp.level", False), 2005: ("exp.level", False),
    2008: ("exp.level", False), 1731: ("exp.rank", False), 2204: ("exp.rank", False), 9899: ("exp.rank", False),
    9575: ("word.defence", False), 1402: ("word.defence", False), 1415: ("word.defence", False),
    9123: ("word.venture", False), 9031: ("word.venture", False),
    204: ("building.6", False), 9642: ("building.6", False), 9643: ("building.8", False),
    9645: ("building.7", False),
    2124: ("building.3", False), 9105: ("building.6", False), 9592: ("building.7", False), 9603: ("building.11", False),
}


def thing_texts():
    out = {}
    for i, (key, lower) in THING_TEXTS.items():
        names = things.get(key).names
        out[i] = (names["en"].lower() if lower else names["en"], names["cn"], names["tw"])
    return out


def seg(text, **kw):
    out = {"text": text}
    out.update(kw)
    return out


def lists(lang):
    def L(en, cn):
        return en if lang == "en" else cn if lang == "cn" else tw(cn)

    e = {}
    e[277] = {"rich": [L("Leadership books held: ", "拥有统率书："), seg("%d")]}
    e[9846] = {"rich": [L("You have ", "您已拥有"), seg("%d"), L(" building queues and may buy ", "个建筑队列，还可购买"),
                        seg("%d"), L(" more. Spend ", "个。是否花费"), seg("%d"), L(" gold to buy ", "金币购买"), seg("%d"),
                        L(" more?", "个？")]}
    e[9872] = {"rich": [L("Upgrade now for %d gold?", "是否花费%d金币立即升级？")]}
    e[9873] = {"rich": [L("Upgrade now for", "是否花费"), seg(" %d ", strike=True, outline=False),
                        seg("%d", outline=False), seg(L(" (VIP %d discount)", "（VIP%d折扣）")),
                        L(" gold?", "金币立即升级？")]}
    e[10070] = {"rich": [L("Finish now for", "是否花费"), seg(" %d "), seg(" %d "), seg(L("(VIP %d discount)", "（VIP%d折扣）")),
                         L(" gold?", "金币立即完成？")]}
    e[11000] = {"runs": [L("Speeds up by ", "加速"), "%d%", GREEN, L(" of the time left.", "剩余时间。")]}

    # The district rules: a title, then the lines; the fourth is the link to the legion store.
    RULES = {
        "corner": [("A legion holds one corner castle at a time. ", "每个军团同时只能占领一座边角城堡。"),
                   ("Castles can be attacked from 20:00 to 22:00. ", "每天20:00至22:00可以进攻城堡。"),
                   ("Castle battles give war contribution, spent in the ", "城堡战斗获得战争贡献，可在"),
                   None,
                   (". ", "中使用。"),
                   ("Beaten guards come back after one hour. ", "被击败的守军一小时后恢复。"),
                   ("The holding legion pays no levy here. ", "占领军团在此无需缴纳贡品。"),
                   ("Members gather 5% faster in the district. ", "成员在本区域采集速度提升5%。")],
        "border": [("Border castles open at commander level 20. ", "指挥官20级可进攻边境城堡。"),
                   ("Each border castle pays its levy every hour. ", "边境城堡每小时缴纳一次贡品。"),
                   ("Levies and contribution buy goods in the ", "贡品与贡献可在"),
                   None,
                   (". ", "中兑换物品。"),
                   ("A castle changes hands when its guards fall. ", "守军全灭时城堡易主。"),
                   ("A new holder is safe for one hour. ", "新的占领者获得一小时保护。"),
                   ("Troops inside a castle cannot be spied on. ", "城堡内的部队无法被侦察。"),
                   ("Leaving a castle empty gives it back to its guards. ", "城堡无人驻守时归还守军。")],
        "central": [("The central district opens at commander level 30. ", "指挥官30级开放中心区域。"),
                    ("The super castle stands in the middle of the map. ", "超级城堡位于地图中央。"),
                    ("Its holder's legion leads the whole server: see the ", "占领者所在军团统领全服，详见"),
                    None,
                    (". ", "。"),
                    ("Battles here run from 20:00 to 21:00 on Saturdays. ", "此区域战斗在每周六20:00至21:00进行。"),
                    ("Only legions holding a middle castle may attack. ", "只有占领中部城堡的军团可以进攻。"),
                    ("Guards grow stronger after every lost battle. ", "每次战败后守军都会增强。"),
                    ("Titles go to the holder's members at the end. ", "战斗结束时占领军团成员获得称号。"),
                    ("The super castle's levy is shared by the legion. ", "超级城堡的贡品由全军团共享。"),
                    ("Leaving the castle ends its hold at once. ", "离开城堡即刻失去占领。")],
    }

    def rules(district, title_en, title_cn):
        items = [seg(L(f"{title_en} rules", f"{title_cn}规则") + "\n")]
        for k, line in enumerate(RULES[district], start=1):
            if line is None:
                items.append(seg(L("Legion store", "军团商店"), underline=True, call=True))
            else:
                items.append(seg(L(*line)))
            if k % 3 == 0:
                items.append("\n")
        return {"rich": items}

    e[10127] = rules("corner", "Corner district", "边角区域")
    e[10128] = rules("border", "Border district", "边境区域")
    e[10129] = {"rich": [seg(L("Every castle pays its levy to the holding legion.", "每座城堡向占领军团缴纳贡品。"))]}
    e[1774] = rules("central", "Central district", "中心区域")
    e[20051] = {"rich": [
        seg(L("Cross-server war\n", "跨服战\n"), color="RED"),
        L("Legions of several servers fight for the forts of one map. ", "多个服务器的军团争夺同一地图的要塞。"),
        seg(L("Rewards\n", "奖励\n"), color="RED"),
        L("War contribution buys goods in the ", "战争贡献可在"),
        seg(L("legion store", "军团商店"), color="RED", underline=True, call="openLegionStoreExchange",
            callText=L("Join a legion first.", "请先加入军团。")),
        L(".", "中兑换物品。"),
    ]}
    e[20186] = {"pages": [
        [L("2035. The border has known ten years of peace.", "2035年，边境已经和平了十年。")],
        [L("A new base rose on the plain.", "平原上建起了一座新基地。")],
        [L("Its tank crews trained every day.", "坦克乘员每天都在训练。")],
        [L("Then the radar went silent.", "直到雷达失去信号。"), L("Smoke in the east.", "东方升起浓烟。"),
         L("Something was coming.", "有什么正在逼近。")],
        [L("Alarm! Enemy cities near our base!", "警报！敌方城市逼近基地！")],
        [L("Your base is mine, commander.", "你的基地归我了，指挥官。"),
         L("The base fell.", "基地陷落了。"), L("Its commander lived.", "但指挥官活了下来。")],
        [L("Now you lead.", "现在由您指挥。"), L("Rebuild the base.", "重建基地。"),
         L("Train a new army.", "训练新的军队。"), L("Find who did this.", "找出幕后黑手。"),
         L("Your war begins.", "您的战争开始了。")],
    ]}
    # The privilege lines of every VIP level 0 to 12, one page per level.
    vip_minutes = [5, 10, 11, 12, 13, 14, 15, 17, 20, 25, 30, 40, 60]
    vip_seats = [2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 7, 7]
    # In Chinese a line is a list of pieces, a plain text or {"tx", "color", "size"}; the first line's second
    # piece keeps its minutes placeholder, which the VIP screen fills from the VIP table when it loads.
    def vip_line(en, cn_head, cn_figure):
        return en if lang == "en" else [L("", cn_head), {"tx": L("", cn_figure), "color": GREEN}]

    def vip_page(v, m, s):
        cut = 20 if v < 3 else 40 if v < 9 else 60
        return ([vip_line(f"Free speed-up: {m} minutes", "免费加速：", "%d分钟"),
                 vip_line(f"Up to {s} builder seats", "建筑队列上限：", f"{s}个")]
                + ([vip_line(f"Build time -{cut}%", "建造时间减少", f"{cut}%")] if v else [])
                + ([L("Sweep missions", "扫荡关卡")] if v >= 3 else []))

    e[10131] = {"pages": [vip_page(v, m, s) for v, (m, s) in enumerate(zip(vip_minutes, vip_seats))]}
    return e


# The names of the list texts above, in the "rich" group of the generated header.
LIST_NAMES = {277: "LeadershipBooksHeld", 9846: "BuyMoreBuildingQueues", 9872: "UpgradeNowForGold",
              9873: "UpgradeNowWithVipDiscount", 10070: "FinishNowWithVipDiscount", 11000: "SpeedsUpByShareOfTimeLeft",
              10127: "CornerDistrictRules", 10128: "BorderDistrictRules", 10129: "CastleLevyRule",
              1774: "CentralDistrictRules", 20051: "CrossWarRules", 20186: "OpeningComicPages",
              10131: "VipPrivilegePages"}

HEADER = os.path.join("src", "core", "app", "TextIds.h")


def area_texts():
    """Plain texts kept per feature area in tools/texts/*.json: {"id": {"name", "en", "cn"}}, with a "tw" where
    converting the simplified text would not do (a word image's file name). "name" is the constant code asks
    for the text by (the generated TextIds.h); the file's name is its group."""
    extra, names = {}, {}
    folder = os.path.join(os.path.dirname(__file__), "texts")
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if not name.endswith(".json"):
            continue
        group = name[:-len(".json")]
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            for i, entry in json.load(f).items():
                if int(i) in extra:
                    sys.exit(f"tools/texts/{name}: text {i} is defined twice")
                if not isinstance(entry, dict) or not all(k in entry for k in ("name", "en", "cn")):
                    sys.exit(f"tools/texts/{name}: text {i} needs a name, an en and a cn")
                extra[int(i)] = (entry["en"], entry["cn"]) + ((entry["tw"],) if "tw" in entry else ())
                names.setdefault(group, []).append((entry["name"], int(i), entry["en"]))
    return extra, names


def thing_names():
    """One name per catalog word, on the first id that carries it: the other ids of the word show the same
    text, so code asks for the word by one name."""
    out, seen = [], set()
    for i, (key, _lower) in THING_TEXTS.items():
        if key in seen:
            continue
        seen.add(key)
        en = things.get(key).names["en"]
        out.append(("".join(w[:1].upper() + w[1:] for w in en.split()), i, en))
    return out


def header(groups):
    lines = ["// Generated by tools/gen_texts.py from tools/texts/*.json and its own lists; do not edit.",
             "// clang-format off",
             "// The texts by name, one group per text file: TT(txt::mail::MailSent).",
             "#pragma once", "", "namespace korvane {", "",
             "// A text's id, made only from a number on purpose: code names its texts.",
             "class TextId {", "public:", "    explicit constexpr TextId(int id) : id_(id) {}",
             "    constexpr operator int() const { return id_; }",
             "    constexpr int id() const { return id_; }  // where a value is made of the number (engine::Value)", "", "private:", "    int id_;", "};", ""]
    for group in sorted(groups):
        entries = groups[group]
        seen = set()
        lines.append(f"namespace txt::{group} {{")
        for name, i, en in entries:
            if name in seen:
                sys.exit(f"text group {group}: the name {name} is given twice")
            seen.add(name)
            note = en.replace("\n", " ").replace("\\", "/").strip()
            if len(note) > 70:
                note = note[:67] + "..."
            lines.append(f"inline constexpr TextId {name}{{{i}}};  // {note}" if note.strip() else
                         f"inline constexpr TextId {name}{{{i}}};")
        if group == "things":
            kinds = {THING_TEXTS[i][0]: name for name, i, _ in entries}
            lines.append("// The tank kinds' names, kind 1 first.")
            lines.append("inline constexpr TextId TankKinds[] = {" +
                         ", ".join(kinds[f"tankkind.{k}"] for k in range(1, 5)) + "};")
        lines.append(f"}}  // namespace txt::{group}")
        lines.append("")
    lines.append("}  // namespace korvane")
    return "\n".join(lines) + "\n"


def main():
    texts_by_id, groups = area_texts()
    for i, entry in thing_texts().items():
        if i in texts_by_id:
            sys.exit(f"text {i} is defined twice")
        texts_by_id[i] = entry
    groups["things"] = thing_names()
    groups["rich"] = [(name, i, lists("en")[i].get("rich", [""])[0] if isinstance(lists("en")[i].get("rich", [""])[0], str) else "")
                      for i, name in LIST_NAMES.items()]
    missing = set(lists("en")) - set(LIST_NAMES)
    if missing:
        sys.exit(f"list texts without a name: {sorted(missing)}")
    out = os.path.join("res", "texts")
    os.makedirs(out, exist_ok=True)
    for lang, code in (("cn", "CN"), ("tw", "TW"), ("en", "EN")):
        texts = {}
        for i, (en, cn, *own_tw) in texts_by_id.items():
            texts[str(i)] = en if lang == "en" else cn if lang == "cn" else own_tw[0] if own_tw else tw(cn)
        for i, entry in lists(lang).items():
            texts[str(i)] = entry
        doc = {"generated": "by tools/gen_texts.py from tools/texts/*.json; edit those, not this file",
               "language": lang, "texts": dict(sorted(texts.items(), key=lambda kv: int(kv[0])))}
        with open(os.path.join(out, f"WordConfig{code}.json"), "w", encoding="utf-8") as f:
            json.dump(doc, f, ensure_ascii=False, indent=1)
            f.write("\n")
    with open(HEADER, "w", encoding="utf-8") as f:
        f.write(header(groups))
    print(f"{out}: {len(texts_by_id) + len(lists('en'))} texts per language; {HEADER}")


if __name__ == "__main__":
    main()
