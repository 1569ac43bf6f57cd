#!/usr/bin/env python3
"""Writes the sample data tables of the three language folders (res/config, res/configTW, res/configEN), and the
typed row of every table (src/core/data/TableRows.h and .cpp) from the fields and types of the rows it writes.

The rows are small but consistent: every table, every field the game reads, ids that refer to each other.
Run from the repository root:  python3 tools/gen_data.py [--res res] [--root .]
"""
import argparse
import json
import os

import crosswarmap  # tools/, beside this script

LANGS = {"cn": "config", "tw": "configTW", "en": "configEN"}

from things import tw  # noqa: E402  (the catalog of the game's things, beside this script)
import things  # noqa: E402


def L(lang, en, cn):
    return en if lang == "en" else cn if lang == "cn" else tw(cn)


BUILDINGS = things.BUILDINGS
TANK_TYPES = things.TANK_TYPES
RES = [(i, en, cn) for i, en, cn, _ in things.RESOURCES]
TECHS = [en for en, _, _ in things.TECHS]
TECHS_CN = [cn for _, cn, _ in things.TECHS]
QUALITY = things.QUALITY
PARTS = [en for _, en, _, _ in things.PARTS]
PARTS_CN = [cn for _, _, cn, _ in things.PARTS]
EQUIP_POS = [en for _, en, _, _ in things.EQUIP_POS]
EQUIP_POS_CN = [cn for _, _, cn, _ in things.EQUIP_POS]
tank_id, base_tank_id, res_pack_id = things.tank_id, things.base_tank_id, things.res_pack_id

# The base's own tank line: per type, grades 1 to 5 fill the type's row at the base (ids 100001 to 100305),
# grades 6 and 7 are the row's special tanks.
BASE_GRADES, SPECIAL_GRADES = range(1, 6), (6, 7)
# Grades 9 and 10 close the advanced tanks list (no grade 8 is made).
ADVANCED_GRADES = (9, 10)


def district_name(lang, area):
    """The castle war's districts by kind, as the display's district buttons name them: the four corners,
    the four borders and the centre."""
    if area == 9:
        return L(lang, "Central district", "中心区域")
    if area <= 4:
        return L(lang, f"Corner district {area}", f"边角区域{area}")
    return L(lang, f"Border district {area - 4}", f"边境区域{area - 4}")


def thing_name(lang, key):
    return things.name(key, {"en": "en", "cn": "cn", "tw": "tw"}[lang])


def tank_row(tid, name, desc, level, ttype, effect):
    return {"id": tid, "name": name, "desc": desc, "icon": f"tank_{tid}.png", "color": min(6, level + 1), "type": ttype,
            "atk": 60 * level * ttype, "maxHp": 300 * level, "armor": 10 * level, "spear": 8 * level, "hitRate": 0.8,
            "dodgeRate": 0.05 * level, "critRate": 0.05, "deCritRate": 0.03 * level,
            "load": 20 * level, "repairMoney": round(0.1 * level, 2), "repairDiamond": level,
            "battleLeft": f"battle_tank{ttype}_left",
            "battleRight": f"battle_tank{ttype}_right", "isEffect": 1 if effect else 0,
            "skill": 2 * (ttype - 1) + (1 if level % 2 else 2)}


def tables(lang):
    t = {}
    t["BuildingConfig"] = [
        {"id": i, "name": thing_name(lang, f"building.{i}"), "icon": f"building_{i}.png", "maxLevel": mx, "maxCount": mc,
         "prosperityRate": pr} for i, en, cn, mx, mc, pr in BUILDINGS]
    up = []
    for i, _, _, mx, _, _ in BUILDINGS:
        for lv in range(0, mx):
            cost = (lv + 1) ** 2 * 100
            up.append({"id": i, "currentLevel": lv, "reqTime": 30 * (lv + 1) ** 2, "reqIron": cost, "reqOil": cost,
                       "reqCopper": cost // 2, "reqSi": cost // 4, "reqDiamond": 0 if lv < 10 else lv * 5,
                       "reqGold": 5 + lv * 3, "reqCommandCenterLevel": 0 if i == 6 else max(0, lv)})
    t["BuildingUpgradeConfig"] = up
    res = []
    for i, _, _, mx, _, _ in BUILDINGS:
        if i > 6 and i != 11:
            continue
        for lv in range(1, mx + 1):
            res.append({"id": i, "level": lv, "yield": 0 if i >= 6 else 200 * lv, "cap": 5000 * lv,
                        "rateInc": round(0.01 * lv, 2)})
    t["BuildingResourceConfig"] = res

    tanks, build, upgrade = [], [], []
    for tier in range(1, 5):
        for ttype, en, cn in TANK_TYPES:
            tid = tank_id(tier, ttype)
            tanks.append(tank_row(tid, thing_name(lang, f"tank.{tid}"),
                                  L(lang, f"A {en.lower()} of tier {tier}.", f"{tier}级{cn}。"),
                                  tier, ttype, tier == 4))
            req = {"reqTime": 20 * tier, "reqIron": 50 * tier, "reqOil": 40 * tier, "reqCopper": 30 * tier,
                   "reqSi": 10 * tier, "reqFactLevel": 1 + 5 * (tier - 1)}
            if tier == 1:
                build.append({"tankId": tid, **req})
            else:
                upgrade.append({"tankId": tid, "reqTankId": tank_id(tier - 1, ttype), **req})
                if tier == 2:
                    build.append({"tankId": tid, **{k: v * 2 for k, v in req.items()}})
    for ttype, en, cn in TANK_TYPES:
        for g in BASE_GRADES:
            tanks.append(tank_row(base_tank_id(ttype, g), thing_name(lang, f"tank.{base_tank_id(ttype, g)}"),
                                  L(lang, f"A {en.lower()} of grade {g}.", f"{g}级{cn}。"), g, ttype, False))
        for g in SPECIAL_GRADES:
            tanks.append(tank_row(base_tank_id(ttype, g), thing_name(lang, f"tank.{base_tank_id(ttype, g)}"),
                                  L(lang, f"A special {en.lower()}, shown apart at the base.",
                                    f"特殊{cn}，在基地另列一格。"), g, ttype, True))
        for g in ADVANCED_GRADES:
            tanks.append(tank_row(base_tank_id(ttype, g), thing_name(lang, f"tank.{base_tank_id(ttype, g)}"),
                                  L(lang, f"A {en.lower()} of the advanced line.", f"高级{cn}。"), g, ttype, True))
    t["TankPropertyConfig"], t["TankBuildConfig"], t["TankUpgradeConfig"] = tanks, build, upgrade

    items = []

    def item(i, typ, filt, bg=1, prop1="0", prop2="0", arrange=0, display=1, effect=0, den="", dcn=""):
        # The name and the picture are the catalog's (tools/things.py); the name is the default description.
        thing = things.ITEMS[i]
        en, cn = thing.names["en"], thing.names["cn"]
        icon = next(iter(thing.pictures))
        items.append({"Id": i, "name": thing_name(lang, f"item.{i}"), "desc": L(lang, den or en + ".", dcn or cn + "。"),
                      "icon": icon, "iconbg": bg, "Type": typ, "filterType": filt, "isEffect": effect,
                      "display": display, "prop1": prop1, "prop2": prop2, "bagArrange": arrange})

    mins = [(1, "1 min"), (5, "5 min"), (15, "15 min"), (60, "1 hour"), (180, "3 hours"), (480, "8 hours")]
    n = 0
    for target, ten, tcn in [(1, "Building", "建筑"), (2, "Production", "生产"), (3, "Research", "研究"),
                             (4, "March", "行军")]:
        for k, (m, men) in enumerate(mins):
            n += 1
            if target == 4:
                # prop2: the share of the march taken off
                pct = things.SPEEDUP_MARCH_PERCENT[k]
                item(9000 + n, 9, 2, bg=min(6, k + 1), prop1=str(target), prop2=str(pct / 100), arrange=k + 1,
                     den=f"Shortens one march by {pct}% of its time.", dcn=f"行军时间减少{pct}%。")
                continue
            item(9000 + n, 9, 2, bg=min(6, k + 1),
                 # prop2: the minutes taken off a building, production or research job
                 prop1=str(target), prop2=str(m), arrange=k + 1,
                 den=f"Shortens one {ten.lower()} by {men}.", dcn=f"{tcn}时间减少{m}分钟。")
    for rid, _, _ in RES:
        for k, amount in enumerate([1000, 10000, 100000]):
            item(res_pack_id(rid, k), 1, 1, bg=k + 2, prop1=str(rid), prop2=str(amount))
    item(9102, 3, 3, bg=4)
    item(9201, 4, 2, bg=3, prop1="11", prop2="28800")
    item(9202, 4, 2, bg=3, prop1="1", prop2="86400")
    item(9203, 4, 2, bg=3, prop1="10", prop2="28800")
    for q, _, _ in QUALITY:
        # Shards of quality q combine into the attack item of that quality, 4 x q shards a piece.
        item(9300 + q, 11, 5, bg=q, display=0,
             prop1=f"{3000 + q}:{4 * q}")
        # Part shards: 5 x q of them combine into the part kind of prop1's first field (tank type 1 + (q - 1) % 4,
        # slot q, quality q within 2 to 5); each resolves into q of item 9111.
        kind = 32 * ((q - 1) % 4) + 4 * (q - 1) + min(max(q, 2), 5) - 1
        item(9400 + q, 12, 0, bg=q, display=0,
             prop1=f"{kind}:{5 * q}", arrange=7 - q, effect=1 if q >= 5 else 0)
        items[-1]["extendProp"] = q
    for k in range(4):  # gear, alloy, circuit, fuel cell
        item(9501 + k, 13, 4, bg=k + 2, display=0)
    # Tank parts: the four transform materials, the luck item of reinforcement and the guarantee item of
    # transformation (part materials), and the universal part shard.
    for k in range(4):  # steel plate, servo motor, optic lens, reactor core
        item(9108 + k, 13, 4, bg=k + 2, display=0, effect=1 if k == 3 else 0,
             den="Used to transform tank parts; resolving gives it back.", dcn="配件改造材料，分解配件可返还。")
    item(9112, 13, 4, bg=4, display=0,
         den="Each adds 5 points to the chance of a part reinforcement.", dcn="每个使配件强化成功率增加5%。")
    item(9113, 13, 4, bg=5, display=0,
         den="Five of them let a part below level 3 be transformed.", dcn="使用5个可改造3级以下的配件。")
    item(11701, 12, 0, bg=5, display=0, prop1="",
         arrange=0, effect=1, den="Stands in for any part shard when combining.", dcn="合成配件时可代替任意配件碎片。")
    items[-1]["extendProp"] = 3
    item(9601, 101, 3, bg=4,
         den="Used when generals advance.", dcn="将领进阶时使用。")
    item(9602, 101, 3, bg=3)
    item(9603, 101, 3, bg=4)
    # The commander's own items: skill books, leadership manuals and the rename card.
    item(9104, 101, 3, bg=4, den="Raises a commander skill.",
         dcn="用于提升指挥官技能。")
    item(9105, 101, 3, bg=3,
         den="Raises the commander's leadership.", dcn="用于提升指挥官统率。")
    item(9115, 3, 3, bg=4, den="Gives the commander a new name.",
         dcn="为指挥官改名。")
    item(99031, 100, 3, bg=4, effect=1)
    item(99032, 100, 3, bg=5, effect=1)
    item(20001, 3, 3, bg=2)
    t["ItemConfig"] = items
    # The factory never lists the table's last recipe.
    t["ItemMade"] = [{"id": k + 1, "productItemId": pid, "reqItems": f"item:950{k + 1}:{k + 1}",
                      "reqDiamond": 5 * (k + 1), "reqTime": 600 * (k + 1)}
                     for k, pid in enumerate([9201, 9202, 9203, 9201])]

    # Campaign: main-line chapters 101 to 112 (eight missions each), the equipment venture 201 and the parts
    # venture 301 (twelve missions each). Star boxes need 8, 16 and 24 stars (chapter 101 has one box).
    def chapter_rewards(c):
        return [f"Exp:{120 * c},Gold:{30 * c}", f"item:9001:{c},Gold:{50 * c}",
                f"item:9603:1,equip:{1000 + min(6, 1 + c // 3)}:1,Exp:{300 * c}"]

    def chapter_row(cid, typ, en, cn, den, dcn, icon, rank, back):
        boxes = chapter_rewards(cid % 100 + (4 if typ > 1 else 0))
        row = {"chapterId": cid, "type": typ, "name": thing_name(lang, f"chapter.{cid}"), "desc": L(lang, den, dcn),
               "militaryRankLimit": rank, "backImg": back,
               "levelOneNeededStar": 8, "levelTwoNeededStar": 16, "levelThreeNeededStar": 24,
               "levelOneReward": boxes[0], "levelTwoReward": boxes[1], "levelThreeReward": boxes[2]}
        row["icon"] = icon  # the venture chapters' list rows take other pictures, chosen by the client
        return row

    t["ChapterConfig"] = [
        chapter_row(100 + c, 1, en, cn, f"Chapter {c} of the campaign: {en}.", f"战役第{c}章：{cn}。",
                    f"chapter_{c}.png", max(0, c - 3), f"chapterPath{(c - 1) % 4 + 1}.png")
        for c, en, cn in things.CHAPTERS]
    t["ChapterConfig"] += [
        chapter_row(201, 2, "Equipment Venture", "装备探险", "Equipment to win.", "可获得装备。",
                    "chapter_venture_equip.png", 0, "chapterPath5.png"),
        chapter_row(301, 3, "Parts Venture", "配件探险", "Tank parts to win.", "可获得配件。",
                    "chapter_venture_parts.png", 0, "chapterPath6.png")]

    def mission(iid, cid, en, cn, k, nxt, level, boss=False, prize="item.9601"):
        # Enemy slots: "tank id*count", stronger with every mission; the kinds turn with the mission's step, so
        # that no two missions send the same troop. The last slot of the first missions is empty.
        tanks = {}
        for slot in range(6):
            ttype = (slot + k) % 4 + 1
            grade = min(5, 1 + level // 6)
            tanks[f"tank{slot}"] = "" if slot == 5 and level < 3 else f"{base_tank_id(ttype, grade)}*{5 + 2 * level}"
        exp = 60 + 20 * level
        # The description names the prize by its catalog name: the server grants what it reads there.
        # In English it stands in lower case inside the sentence ("and a general medal").
        prize_en, prize_cn = things.get(prize).names["en"].lower(), things.get(prize).names["cn"]
        row = {"instanceId": iid, "chapterId": cid, "name": thing_name(lang, f"mission.{iid}"),
               "instanceIcon": f"mission_{(k - 1) % 8 + 1}.png" + (";mission_boss_mark.png" if boss else ""),
               "nextInstance": nxt, "troopPower": 1200 + 300 * level,
               "description": L(lang, f"{exp} experience, {2 * level + 5} gold and a {prize_en}",
                                f"{exp}经验、{2 * level + 5}金币和{prize_cn}")}
        row.update(tanks)
        return row

    inst = []
    for c in range(1, 13):
        for k in range(1, 9):
            iid = (100 + c) * 100 + k
            nxt = iid + 1 if k < 8 else ((101 + c) * 100 + 1 if c < 12 else 0)
            inst.append(mission(iid, 100 + c, "", "", k, nxt, (c - 1) * 8 + k - 1, k == 8))
    # The equipment venture wins equipment and the parts venture tank parts' materials, of rising quality.
    for cid, en, cn in ((201, "Venture", "探险"), (301, "Salvage", "回收")):
        for k in range(1, 13):
            iid = cid * 100 + k
            q = min(6, 1 + (k - 1) // 2)
            prize = f"equip.{1000 * ((k - 1) % 6 + 1) + q}" if cid == 201 else f"item.{9108 + (k - 1) // 3}"
            inst.append(mission(iid, cid, f"{en} {k}", f"{cn}{k}", k, iid + 1 if k < 12 else 0, k, k == 12,
                                prize=prize))
    # The tutorial's one-time missions, outside every chapter's path.
    for k in range(1, 4):
        inst.append(mission(1000 + k, 100, f"Drill {k}", f"演习{k}", k, 1001 + k if k < 3 else 0, k - 1))
    t["InstanceConfig"] = inst
    # Eight boxes on rising points; their rewards use the task reward kinds only.
    box_needs = [10, 20, 35, 50, 65, 80, 100, 120]
    t["DayQuestGift"] = [{"id": k, "needQuestStar": box_needs[k - 1],
                          "giftName": L(lang, f"Daily Chest {k}", f"每日宝箱{k}"),
                          "giftReward": f"item:900{1 + (k - 1) % 6}:1,copper:{500 * k},exp:{100 * k}"}
                         for k in range(1, 9)]
    t["DropConfig"] = [{"id": k, "items": f"item:20001:{k}"} for k in range(1, 4)]
    t["FightAnimation"] = [
        {"animationId": k, "launchAnimationName": f"launch_{k}", "launchAnimationSound": f"launch_{k}.mp3",
         "explodeName": f"explode_{k}", "explodeSound": f"explode_{k}.mp3", "missileJetName": f"jet_{k}",
         "missilePicture": f"missile_{k}.png", "missileOrbital": f"orbital_{k % 3 + 1}"} for k in range(1, 11)]
    effects = []
    for k in range(1, 11):
        a, b = k % 10 + 1, (k + 1) % 10 + 1
        effects.append({"id": k, "headAttackAnimation": f"{a}|{b}", "headAttackAnimationDelayTime": "0|0.2",
                        "bodyAttackAnimation": f"{a}", "bodyAttackAnimationDelayTime": "0",
                        "leftWingAttackAnimation": f"{b}|{a}", "leftWingAttackAnimationDelayTime": "0.1|0.3",
                        "rightWingAttackAnimation": f"{a}|{b}|{a}", "rightWingAttackAnimationDelayTime": "0|0.1|0.2",
                        "hitOneTargetAnimationDelayTime": "0.5", "hitTargetAnimation": f"{a}",
                        "hitAllTargetAnimationDelayTime": 0.8,
                        "figureAttack": -1 if k % 2 else (1 if k % 4 == 2 else 2),
                        "figureAttackHit": -1 if k % 2 else (k // 2 - 1) % 6 + 1})
    t["FightEffects"] = effects

    # Generals: one row per general and level. Level 1 is the general's codex row (photoId = its own id); each
    # level names the next as upgradeTarget, the top level none. The leading digit of an id is the quality.
    gens = []
    gnames = [(en, cn) for _, _, en, cn, _ in things.GENERALS]
    families = [(base, q) for base, q, _, _, _ in things.GENERALS]
    pnames = [("Attack", "攻击"), ("Life", "生命"), ("Hit", "命中"), ("Dodge", "闪避"), ("Crit", "暴击"),
              ("Crit defence", "抗暴")]
    levels = 3
    for k, ((en, cn), (base, q)) in enumerate(zip(gnames, families)):
        rtype = k % 5 + 1
        for lv in range(1, levels + 1):
            gid = base + 100 * (lv - 1)
            p1, p2 = pnames[k % 6], pnames[(k + 1) % 6]
            v1, v2 = q * 2 + lv - 1, q + lv - 1
            resolve = f"item:9501:{q},item:9502:{lv}" + (f",item:9503:{lv}" if q == 5 else "")
            gens.append({
                "id": gid, "name": thing_name(lang, f"general.{base}"), "icon": f"general_{base}.png", "smallIcon": f"general_{base}_s.png",
                "bigIcon": "" if q == 1 else f"general_{base}_b.png", "quality": q, "level": lv,
                "FirstAttack": 10 * q + lv, "photoId": base,
                "property": f"{k % 20 + 1}|{(k + 1) % 20 + 1}",
                "propertyDec": L(lang, f"{p1[0]}+{v1}%，{p2[0]}+{v2}%", f"{p1[1]}+{v1}%，{p2[1]}+{v2}%"),
                "resourceType": rtype, "resourceAddition": round(0.01 * (2 * q + lv - 1), 2),
                "resourceAdditionDesc": L(lang, f"{RES[rtype - 1][1]} yield +{2 * q + lv - 1}% while with a secretary",
                                          f"担任秘书时{RES[rtype - 1][2]}产量+{2 * q + lv - 1}%"),
                "resourceAdditionLowDesc": L(lang, f"{RES[rtype - 1][1]} yield +{2 * q + lv - 1}%",
                                             f"{RES[rtype - 1][2]}产量+{2 * q + lv - 1}%"),
                "skillName": L(lang, f"{en}'s Charge", f"{cn}冲锋") if lv > 1 or q > 2 else "",
                "resolve": resolve,
                "upgradeNeed": "" if lv == levels else f"item:{9501 + k % 4}:{2 * lv},item:9601:{lv}",
                "upgradeTarget": gid + 100 if lv < levels else ""})
    t["GeneralConfig"] = gens
    # A day's first five draws cost alike, so five at once cost five singles; later draws cost more.
    t["GeneralExtractDiamond"] = [{"id": k, "Diamond": 100 + 20 * max(0, k - 5)} for k in range(1, 11)]
    t["GeneralExtractGold"] = [{"id": k, "gold": 50 + 10 * max(0, k - 5)} for k in range(1, 11)]
    ptypes = ["Atk", "MaxHP", "HitRate", "DodgeRate", "CritRate", "DefRate"]
    t["GeneralProperty"] = [{"id": k, "propertyType": ptypes[k % 6], "propertyValue": round(0.01 * k, 2)}
                            for k in range(1, 21)]
    # Level 0 is where every commander starts; the top level has no next one (a negative requirement).
    t["LeadershipConfig"] = [{"leadershipLvl": k, "reqPlayerLvl": k + 4 if k < 50 else -1,
                              "succeedChance": round(max(0.1, 1 - 0.02 * k), 2)} for k in range(0, 51)]
    # The cross-server war map's 57 forts (tools/crosswarmap.py; their places are in the map's layout).
    forts = []
    for k in crosswarmap.FORTS:
        en, cn = crosswarmap.name(k)
        forts.append({"fortId": k, "name": L(lang, en, cn), "fortName": L(lang, en, cn),
                      "fortType": crosswarmap.fort_type(k), "moveFortID": "|".join(map(str, crosswarmap.links(k))),
                      "Score": crosswarmap.score(k)})
    t["LegionBattleConfig"] = forts
    t["LegionHallLvRef"] = [{"level": k, "needScore": 1000 * k * k, "personNum": 20 + 5 * k} for k in range(1, 11)]
    # The day's donation steps: gold (type 1) five times, each resource (type 2) ten times, dearer each time.
    gold_steps = [(10, 20, 10), (20, 40, 20), (50, 100, 50), (100, 200, 100), (200, 400, 200)]
    t["LegionScienceAndHallResourceRef"] = (
        [{"resourcesType": 1, "count": n, "needResources": need, "getScore": score, "getContribute": contrib}
         for n, (need, score, contrib) in enumerate(gold_steps, 1)] +
        [{"resourcesType": 2, "count": n, "needResources": 2000 * n, "getScore": 5 * n, "getContribute": 2 * n}
         for n in range(1, 11)])
    lsl, sid = [], 0
    for typ in range(1, 13):
        for lv in range(0, 21):
            sid += 1
            lsl.append({"id": sid, "type": typ, "level": lv, "needExp": 500 * (lv + 1)})
    t["LegionScienceLevelRef"] = lsl
    gtech = [("Load", "载重"), ("Hit", "命中"), ("Dodge", "闪避"), ("Crit", "暴击"), ("Resilience", "抗暴"),
             ("Storage", "仓储"), ("Base Attack", "基地攻击"), ("Base Defence", "基地防御"), ("Battle Experience", "战斗经验"),
             ("Campaign Attack", "战役攻击"), ("Campaign Defence", "战役防御"), ("Aid Speed", "援助速度")]
    t["LegionScienceTypeRef"] = [{"type": k + 1, "name": L(lang, en, cn), "icon": f"legion_tech_{k + 1}.png",
                                  "desc": L(lang, f"Raises {en.lower()} of every member.", f"提升全体成员的{cn}。"),
                                  "MuseumNeedLevel": 1 + k // 3} for k, (en, cn) in enumerate(gtech)]
    t["LegionTechCenterLvRef"] = [{"level": k, "needScore": 800 * k * k} for k in range(1, 11)]
    t["MapResourceConfig"] = [{"typeId": rid, "level": lv, "yield": 50 * lv, "yieLimit": 10000 * lv, "reqEnergy": 1}
                              for rid, _, _ in RES for lv in range(1, 61)]
    ranks = ["Private", "Corporal", "Sergeant", "Lieutenant", "Captain", "Major", "Colonel", "General", "Marshal"]
    ranks_cn = ["列兵", "下士", "中士", "中尉", "上尉", "少校", "上校", "将军", "元帅"]
    # Keyed by the player's rank + 1; the top rank's requirement is past the level cap (80): no further rank.
    t["MilitaryRankConfig"] = [{"militaryRankLvl": k + 1, "rankName": L(lang, ranks[k], ranks_cn[k]),
                                "rankIcon": f"rank_{k}.png", "dailyRankExp": 50 * (k + 1),
                                "reqLvl": 5 * (k + 1) if k + 1 < len(ranks) else 80,
                                "reqDiamond": 100 * (k + 1)} for k in range(len(ranks))]
    mines = []
    for rid, _, _ in RES:
        for lv in range(1, 11):
            slots = {}
            for s in range(1, 7):
                tier = min(4, 1 + lv // 3)
                slots[f"tank{s}"] = "" if (s == 3 and lv % 2) else f"{tank_id(tier, (s - 1) % 4 + 1)}*{10 * lv}"
            mines.append({"troopid": rid * 1000 + lv, **slots})
    t["MineTroopsInfo"] = mines
    t["NpcCity"] = [{"id": k, "name": L(lang, f"Outpost {k}", f"据点{k}"), "level": k, "npcCityIcon": "NPC1_20.png",
                     "NpcTroop": str(1000 + k)} for k in range(1, 11)]

    parts, pid = [], 0
    for ttype, ten, tcn in TANK_TYPES:
        for slot in range(1, 9):
            for q in range(2, 6):
                pid += 1
                assert pid == things.part_id(ttype, slot, q)
                row = {"id": pid, "name": thing_name(lang, f"part.{pid}"),
                       "icon": f"part_{slot}.png", "quality": q, "part": slot, "tankType": ttype,
                       "isEffect": 1 if q >= 5 else 0,
                       # Quality-4 parts evolve into the quality-5 kind of their type and slot.
                       "evolutionTarget": pid + 1 if q == 4 else "",
                       "needItems": f"item:{9400 + q}:{10 * q},item:11701:{q}"}
                for stat in ("atk", "hp", "armor", "spear"):
                    if stat in ("atk", "hp"):  # fractions: 0.05 is 5 %
                        base, grow, step = round(0.01 * q, 4), round(0.002 * q, 4), round(0.005 * q, 4)
                    else:
                        base, grow, step = q, q // 2, q
                    row[f"{stat}Base"] = str(base)  # read as numbers from text, as the data has them
                    row[f"{stat}Reinforce"] = str(grow)
                    if not (stat == "atk" and q == 2):
                        row[f"{stat}Transform"] = str(step)
                parts.append(row)
    t["PartsConfig"] = parts
    t["PartsEvolutionConfig"] = [{"id": k, "part": p, "quality": q, "remouldLv": lv,
                                  **{f"remouldItem{j}": lv * j for j in range(1, 5)}}
                                 for k, (p, q, lv) in enumerate(
        [(p, q, lv) for p in range(1, 9) for q in range(2, 6) for lv in range(0, 11)], start=1)]
    # Reinforce rows up to the cap ("openLv" row 4): the chance falls and the price rises with the level.
    t["PartsReinforceConfig"] = [{"id": k, "part": p, "quality": q, "reinforceLv": lv, "resolveDiamond": q * lv,
                                  "rate": max(10, 100 - 10 * q - 2 * lv), "needDiamond": 20 * q * (lv + 1)}
                                 for k, (p, q, lv) in enumerate(
        [(p, q, lv) for p in range(1, 9) for q in range(2, 6) for lv in range(0, 50)], start=1)]
    t["PartsSlotConfig"] = [{"id": k, "openPlayerLv": 5 * k} for k in range(1, 9)]
    # A transform asks for the first q - 1 materials (the others -1, not asked for).
    t["PartsTransformConfig"] = [{"id": k, "part": p, "quality": q, "remouldLv": lv,
                                  **{f"remouldItem{j}": (lv * j if j <= q - 1 else 0) for j in range(1, 5)},
                                  **{f"needItem{j}": ((lv + 1) * j if j <= q - 1 else -1) for j in range(1, 5)}}
                                 for k, (p, q, lv) in enumerate(
        [(p, q, lv) for p in range(1, 9) for q in range(2, 6) for lv in range(0, 10)], start=1)]
    t["PlayerProsperity"] = [{"level": k, "prosperity": 100 * k} for k in range(1, 11)]

    quests = []
    # Condition numbers that lead somewhere: the go entries of the ordinary quests, by quest id.
    QUEST_CONDS = [3, 4, 6, 12, 13, 14, 101, 103, 202, 203, 205, 3] * 4
    REWARD_KINDS = ["oil", "copper", "si", "diamond", "iron", "prestigeExp"]
    qtypes = [(1, "Commander", "指挥官"), (2, "Development", "发展"), (3, "Production", "生产"), (4, "Daily", "每日")]
    for k in range(1, 41):
        typ = qtypes[(k - 1) % 4][0]
        b = (k - 1) % 12 + 1
        # The name says the goal: the building and the level it is to reach.
        goal = 1 + k // 4
        quests.append({"id": k, "type": typ, "name": L(lang, f"{BUILDINGS[b - 1][1]} to Lv.{goal}",
                                                        f"{BUILDINGS[b - 1][2]}升到{goal}级"),
                       "description": L(lang, f"Upgrade {BUILDINGS[b - 1][1]} to level {1 + k // 4}.",
                                        f"将{BUILDINGS[b - 1][2]}升到{1 + k // 4}级。"),
                       "icon": "quest.png", "questStar": 1 + k % 3, "questGuide": b,
                       "reward": f"item:900{1 + k % 6}:1,exp:{50 * k},{REWARD_KINDS[k % 6]}:{300 * k}",
                       "completeCond": f"{QUEST_CONDS[k - 1] if typ < 4 else 900 + (k // 4)}:{b}:{1 + k // 4}"})
    t["QuestConfig"] = quests
    t["SlotMachineConfig"] = [{"id": k, "rewardItem": f"item:{9100 + (k % 5 + 1) * 10}:{k}"} for k in range(1, 9)]
    t["ActivitySparePartSlot"] = [{"id": k, "rewardItem": f"item:{9400 + k % 6 + 1}:{k}"} for k in range(1, 10)]
    t["ActivityTankSlot"] = [{"id": k, "rewardItem": f"tank:{tank_id(1 + k % 4, 1 + k % 4)}:{k}"} for k in range(1, 10)]

    talks, chapters_story = [], []
    # Talk rows 1 to 17 are the novice tutorial's: the first battle (1, 2), the return home (3 to 10) and the
    # reinforcements (11 to 17). TalkId: 0 narration, 1 the commander, 2 and 4 story characters, 3 the
    # secretary, 100 and above a cinematic of the staged map (108 the dominion map's).
    NOVICE_TALKS = [
        (3, "Commander, enemy forces are closing in. We must strike first!", "指挥官，敌军正在逼近，我们必须先发制人！"),
        (3, "Here is the campaign map. Lead our tanks into the first mission.", "这是战役地图，带领坦克打响第一战。"),
        (3, "Well fought! Let us return to the base.", "打得好！我们回基地吧。"),
        (1, "The base needs work before the next wave.", "下一波进攻到来前，基地还需要加强。"),
        (3, "Resources come from the fields outside the walls.", "资源来自城墙外的田地。"),
        (0, "Night falls over the base. Engines hum in the hangars.", "夜幕降临，机库里引擎轰鸣。"),
        (3, "Our factories can build more tanks every hour.", "我们的工厂每小时都能生产更多坦克。"),
        (1, "Then we build, and we grow stronger.", "那就建造，变得更强。"),
        (3, "The scouts report movement near the world centre.", "侦察兵报告世界中心附近有动静。"),
        (3, "Stay alert, commander.", "保持警惕，指挥官。"),
        (100, "", ""),
        (3, "An air raid! Reinforcements are on their way.", "空袭！援军正在赶来。"),
        (101, "", ""),
        (1, "Good. Every base in range sends its planes.", "很好，附近的基地都派出了飞机。"),
        (4, "Captain Rask reporting. My squadron holds the skies.", "拉斯克上尉报到，我的中队守住天空。"),
        (3, "The base is safe. The world awaits you.", "基地安全了，世界在等着您。"),
        (1, "Then let us begin.", "那就开始吧。"),
    ]
    for i, (who, en, cn) in enumerate(NOVICE_TALKS, start=1):
        talks.append({"ID": i, "TalkId": who, "storyTalk": L(lang, en, cn)})
    # Each chapter's own rows, 100 * chapter + 1 to 8: four opening talks, four closing ones.
    CHAPTER_SPEAKERS = {1: [3, 1, 0, 2, 4, 3, 1, 0], 2: [3, 106, 1, 4, 3, 1, 2, 0], 3: [3, 1, 2, 4, 3, 108, 1, 0]}
    # A cinematic's row (speaker 100 and above) has no line.
    CHAPTER_TALKS = {1: [
        ("Commander, a supply column went missing on the border road.", "指挥官，一支补给车队在边境公路上失踪了。"),
        ("Then we find it. Ready the tanks.", "那就去找回来。坦克准备出发。"),
        ("The column's tracks lead into the hills.", "车队的痕迹通向山里。"),
        ("Over here! Raiders took our fuel trucks.", "这边！强盗抢走了我们的油罐车。"),
        ("The raiders ran back across the river.", "强盗逃回了河对岸。"),
        ("The supplies are safe at the base, commander.", "物资已安全运回基地，指挥官。"),
        ("Good work. Keep the road watched.", "干得好。继续盯住这条路。"),
        ("For now the border is quiet again.", "边境暂时恢复了平静。")],
        2: [
        ("Scouts found an enemy camp in Iron Valley.", "侦察兵在钢铁山谷发现了敌军营地。"),
        ("", ""),
        ("We strike before they dig in.", "趁他们还没站稳，我们先动手。"),
        ("My guns are ready, commander.", "我的火炮已准备就绪，指挥官。"),
        ("The camp is ours. They left maps behind.", "营地拿下了，他们丢下了一些地图。"),
        ("Maps of our base. Someone is planning more.", "是我们基地的地图，有人在谋划更大的行动。"),
        ("Then we will be ready for them.", "那我们就做好准备。"),
        ("Far away, a radio signal went out into the night.", "远方，一个无线电信号传入夜空。")],
        3: [
        ("The river bridge is the only road east.", "河上的大桥是通往东方的唯一道路。"),
        ("Take it, and the east lies open.", "拿下它，东方就敞开了。"),
        ("The enemy has mined the far bank.", "敌人在对岸布了地雷。"),
        ("My engineers will clear a path.", "我的工兵会开出一条路。"),
        ("The bridge holds. Our tanks are across.", "大桥守住了，我们的坦克已经过河。"),
        ("", ""),
        ("Now we find out who is behind all this.", "现在该查清幕后是谁了。"),
        ("The march east has begun.", "向东进军开始了。")]}
    STORY_CHAPTERS = {1: (("The Missing Column", "失踪的车队"),
                          ("Raiders took our supplies on the border road. Bring them home.",
                           "强盗在边境公路上抢走了物资，把它们夺回来。")),
                      2: (("The Valley Camp", "山谷营地"),
                          ("An enemy camp grows in Iron Valley. Strike before it is finished.",
                           "敌军在钢铁山谷修建营地，在完工前发起进攻。")),
                      3: (("The River Bridge", "河上大桥"),
                          ("Take the bridge and open the road to the east.", "夺下大桥，打通向东的道路。"))}
    for c in range(1, 4):
        start = [c * 100 + j for j in range(1, 5)]
        end = [c * 100 + j for j in range(5, 9)]
        for j, tid_ in enumerate(start + end):
            who = CHAPTER_SPEAKERS[c][j]
            en, cn = CHAPTER_TALKS[c][j]
            assert (who >= 100) == (en == ""), f"story talk {tid_}: a cinematic has no line, a speaker one"
            talks.append({"ID": tid_, "TalkId": who, "storyTalk": L(lang, en, cn)})
        (sen, scn), (sden, sdcn) = STORY_CHAPTERS[c]
        chapters_story.append({"storyChapterId": c, "StoryChapterUnlockNeedLv": 5 * c,
                               "storyQuestName": L(lang, sen, scn),
                               "storyQuestDescription": L(lang, sden, sdcn),
                               "storyChapterReward": f"item:9001:{c},copper:{2000 * c},exp:{500 * c},"
                                                     f"tank:{tank_id(1, 1)}:{c}",
                               "storyTalkOrderStart": "|".join(map(str, start)),
                               "storyTalkOrderEnd": "|".join(map(str, end))})
    t["StoryTalkConfig"], t["StoryChapterConfig"] = talks, chapters_story
    # Five quests a chapter, ids c * 1000 + 1 to c * 1000 + 5; conditions reach ordinary and daily entries.
    story_conds = ["103:2,1", "14:1", "904:1", "4:1", "101:1"]
    # By condition: build a Copper Mine, build tanks, use a boost from the bag, win a mission, work the fields.
    story_tasks = {
        1: [("Copper for the Road", "修路的铜"), ("Escort Tanks", "护送坦克"), ("Fuel the Search", "加油搜寻"),
            ("Into the Hills", "进入山区"), ("Guard the Fields", "守护田地")],
        2: [("Copper for the Guns", "火炮用铜"), ("Valley Tanks", "山谷坦克"), ("March Orders", "行军命令"),
            ("Break the Camp", "攻破营地"), ("Feed the Front", "支援前线")],
        3: [("Copper for the Bridge", "架桥用铜"), ("Bridge Tanks", "过桥坦克"), ("Steady Nerves", "稳住军心"),
            ("Clear the Far Bank", "肃清对岸"), ("Stock the Crossing", "储备渡河物资")]}
    story_descs = [("Build a Copper Mine on the outside fields.", "在城外田地建造一座铜矿场。"),
                   ("Build tanks at the Tank Factory.", "在坦克工厂生产坦克。"),
                   ("Use a boost item from your bag.", "从背包中使用一个增益道具。"),
                   ("Win a campaign mission.", "赢得一场战役关卡。"),
                   ("Gather resources on the outside fields.", "在城外田地收集资源。")]
    t["StoryQuestConfig"] = [{"id": c * 1000 + i, "storyChapter": c,
                              "storyQuestName": L(lang, *story_tasks[c][i - 1]),
                              "storyQuestDescription": L(lang, *story_descs[i - 1]),
                              "storyQuestCompleteCond": story_conds[i - 1],
                              "storyQuestReward": f"item:9002:1,exp:{30 * i},oil:{400 * c}"}
                             for c in range(1, 4) for i in range(1, 6)]

    # Row i is technology i: `scienceType` i and `id` i - 1 (the information popup's key).
    t["TechConfig"] = [{"scienceType": k + 1, "id": k, "name": thing_name(lang, f"tech.{k + 1}"),
                        "desc": L(lang, f"Improves {TECHS[k].lower()}.", f"提升{TECHS_CN[k]}。"),
                        "icon": f"tech_{k + 1}.png", "reqScienceCenterLevel": k + 1} for k in range(17)]
    # The row of level L is the step from L to L + 1; level 20 is the top, so it has none.
    t["TechUpgradeConfig"] = [{"TypeId": ty, "level": lv, "reqTime": 60 * (lv + 1) ** 2, "reqIron": 300 * (lv + 1),
                               "reqOil": 300 * (lv + 1), "reqCopper": 150 * (lv + 1), "reqSi": 80 * (lv + 1),
                               "reqDiamond": 2 * (lv + 1), "reqPrestige": lv, "reqScienceCenterLevel": max(1, lv)}
                              for ty in range(1, 18) for lv in range(0, 20)]
    t["TreasureConfig"] = [{"id": k, "type": 1 + k % 2, "level": f"{k}:{k + 5}"} for k in range(1, 7)]

    # Slots and treasure search. The daily slot's fillers are rows 1 to 24, of all five reward kinds after the
    # first eight.
    def daily_reward(k):
        return [f"Gold:{50 * k}", f"PrestigeExp:{20 * k}", f"equip:{1000 * (1 + k % 6) + 1 + k % 4}:1",
                f"item:{9001 + k % 6}:{1 + k % 3}", f"tank:{base_tank_id(1 + k % 4, 1 + k % 5)}:{k}"][k % 5]
    t["SlotMachineConfig"] += [{"id": k, "rewardItem": daily_reward(k)} for k in range(9, 25)]
    # The tank slot's made-up cards name grades 1 to 8 of each type.
    t["TankPropertyConfig"] += [
        tank_row(base_tank_id(ttype, 8), thing_name(lang, f"tank.{base_tank_id(ttype, 8)}"),
                 L(lang, f"A vanguard {en.lower()}, a prize of the tank slot.", f"先锋{cn}，战车老虎机的奖品。"),
                 8, ttype, True) for ttype, en, cn in TANK_TYPES]
    # Treasure rows: the first six get an ordinary or valuable reward; then for each level band of both pages
    # four ordinary rows (speed-ups and resource packs) and four valuable ones (equipment, tanks, general medals).
    for row in t["TreasureConfig"]:
        row["isValuables"] = row["id"] % 2
        row["rewards"] = f"item:{9001 + row['id']}:1" if row["id"] % 2 == 0 else f"tank:{base_tank_id(1, 3)}:1"
    bands = [(1, 20), (21, 40), (41, 60), (61, 80)]
    treasure_id = 100
    for page in (1, 2):
        for b, (low, high) in enumerate(bands):
            big = page + b  # later bands and the expert page give more
            ordinary = [f"item:{9001 + (b + j) % 6}:{big + j}" for j in range(2)] + \
                       [f"item:{res_pack_id(1 + (b + j) % 5, min(2, b // 2 + page - 1))}:{big}" for j in range(2)]
            valuable = [f"equip:{1000 * (1 + (b + page) % 6) + min(6, 3 + b)}:1",
                        f"tank:{base_tank_id(1 + b % 4, min(7, 2 + b + page))}:{big}",
                        "item:9601:1", f"equip:{1000 * (1 + (b + page + 3) % 6) + min(6, 2 + b + page)}:1"]
            for valuables, rewards in ((0, ordinary), (1, valuable)):
                for reward in rewards:
                    treasure_id += 1
                    t["TreasureConfig"].append({"id": treasure_id, "type": page, "level": f"{low}:{high}",
                                                "isValuables": valuables, "rewards": reward})

    # Castles by district: four on the corners of every outer and middle district, a fifth in the middle of
    # each middle district and castle 37, the super castle, in the middle of the map. `castleLocationID` is the
    # castle's place within its district (1 to 4 the corners, 9 a middle castle, 10 the super castle); it picks
    # the district's "castleLocation" rows.
    district_castles = {1: [1, 2, 3, 4], 2: [5, 6, 7, 8], 3: [9, 10, 11, 12], 4: [13, 14, 15, 16],
                        5: [17, 18, 19, 20, 33], 6: [21, 22, 23, 24, 34], 7: [29, 30, 31, 32, 35],
                        8: [25, 26, 27, 28, 36], 9: [37]}
    offsets = {1: (0, 0), 2: (400, 0), 3: (0, 400), 4: (400, 400), 5: (200, 0), 6: (0, 200), 7: (400, 200),
               8: (200, 400), 9: (200, 200)}
    # Place to tile within the district: 1 the left corner (low x, high y), 2 the top, 3 the bottom, 4 the right.
    place_tiles = {1: (35, 165), 2: (165, 165), 3: (40, 40), 4: (165, 35), 9: (100, 100), 10: (100, 100)}
    place_levels = {1: 15, 2: 20, 3: 25, 4: 30, 9: 40, 10: 50}
    place_types = {1: 1, 2: 1, 3: 2, 4: 2, 9: 3, 10: 4}
    where = {}
    for area, ids in district_castles.items():
        for k, cid in enumerate(ids):
            where[cid] = (area, 10 if cid == 37 else (9 if k == 4 else k + 1))
    castles = []
    for cid in range(1, 38):
        area, loc = where[cid]
        dx, dy = place_tiles[loc]
        x, y = offsets[area][0] + dx, offsets[area][1] + dy
        castles.append({"castleId": cid, "castleName": L(lang, f"Castle {cid}", f"城堡{cid}"), "castleX": x,
                        "castleY": y, "areaID": area, "areaIDName": district_name(lang, area),
                        "castleLocationID": loc, "castleType": place_types[loc], "openLevel": place_levels[loc],
                        "PayTaxesType": str(1 + cid % 5), "tribute": 1000 * cid, "handedInCD": 3600,
                        "handedInHoldTime": 7200, **{f"NpcAttackStage{s}": 600 * s for s in range(1, 11)}})
    # The castle panel: the tribute as a reward text of bag items (castle 1 names five, one more than the panel
    # shows, and one item without a row), the levy slot icon by resource and the levy yields per second by stage.
    tribute_items = [9001, 9102, 99031, 99032, 20001, 9115]
    for c in castles:
        cid = c["castleId"]
        picks = [tribute_items[(cid + k) % len(tribute_items)] for k in range(3)]
        entries = [f"item:{i}:{(k + 1) * (1 + cid % 4)}" for k, i in enumerate(picks)]
        if cid == 1:
            entries = ["item:9001:5", "item:99031:2", "item:77777:1", "item:9102:1", "item:20001:3"]
        c["tribute"] = ",".join(entries)
        c["PayTaxesIcon"] = f"castleLevy_{c['PayTaxesType']}.png"
        for s in range(1, 11):
            c[f"FirstPayTaxes{s}"] = round(0.5 * s * (1 + cid % 3), 2)
            c[f"SecondPayTaxes{s}"] = round(0.25 * s * (1 + cid % 3), 2)
    t["castleConfig"] = castles

    # Territory on the district's 10 x 10 grid (cell 10 x row + column, row 0 along the upper-left side), as
    # inclusive ranges of cell numbers per grid row, two digits a bound ("aa,bb" or "aa,bb:cc,dd"). Cell 100
    # has no two-digit bound, so row 9 stops at 99.
    place_areas = {1: (0, 3, 1, 4), 2: (0, 3, 7, 10), 3: (6, 9, 1, 4), 4: (6, 9, 7, 10), 5: (1, 2, 2, 3),
                   6: (1, 2, 8, 9), 7: (7, 8, 2, 3), 8: (7, 8, 8, 9), 9: (4, 5, 4, 7), 10: (3, 6, 3, 8)}
    combo_areas = {"1,2": [(0, 0, 1, 4), (0, 0, 7, 10), (1, 3, 1, 10)], "3,4": [(6, 9, 1, 10)]}

    def territory(combo):
        spans = combo_areas.get(combo) or [place_areas[int(combo)]]
        cols = {}
        for j in range(10):
            ranges = [f"{10 * j + c0:02d},{min(10 * j + c1, 99):02d}" for r0, r1, c0, c1 in spans if r0 <= j <= r1]
            cols[f"areaInterval{j}"] = ":".join(ranges)
        return cols
    def legion_titles(q):
        # The chat's legion titles: the holder's own, and one per legion rank of its members.
        ranks = {100: ("Lord", "领主"), 6: ("Marshal", "元帅"), 4: ("General", "将军"), 2: ("Captain", "队长"),
                 0: ("Guard", "卫士")}
        titles = {"LegionTitle": L(lang, f"Dominion {q}", f"领地{q}")}
        for rank, (en, cn) in ranks.items():
            titles[f"LegionTitle{rank}"] = L(lang, f"{en} of Dominion {q}", f"领地{q}{cn}")
        return titles
    t["castleLocation"] = [
        {"castleLocationCombination": combo, "quality": q, **territory(combo),
         "productionSpeed": round(0.05 * q, 2), "acquisitionSpeed": round(0.05 * q, 2) if q % 2 else 0,
         "shelterQuantity": round(0.02 * q, 2), "guardAttack": round(0.03 * q, 2), "boomReduce": round(0.01 * q, 2),
         "buffName": L(lang, f"Dominion bonus {q}", f"领地加成{q}"), **legion_titles(q)}
        for q, combo in enumerate([str(n) for n in range(1, 11)] + ["1,2", "3,4"], start=1)]
    t["consecutiveRewards"] = [{"gold": 10 * d, "experience": 100 * d,
                                "items": [{"itemType": 1, "itemId": 9001 + d % 6, "num": d}]} for d in range(1, 8)]
    # Day 7 holds more items than a row shows (six), day 8 none.
    t["consecutiveRewards"][6]["items"] += [{"itemType": 1, "itemId": i, "num": 1}
                                            for i in (9602, 9203, 9303, 9403, 20001, 9105, 9115)]
    t["consecutiveRewards"].append({"gold": 80, "experience": 800, "items": []})
    # No energy (0): the calendar shows gold, rank experience and items, and the day-2 offer lists the same row.
    t["cumulativeRewards"] = [{"gold": 20 * d, "experience": 50 * d, "energy": 0,
                               "items": [{"itemType": 1, "itemId": 20001, "num": 1 + d // 7}]} for d in range(1, 31)]
    # Day 9 holds seven item entries, one more than a row shows.
    t["cumulativeRewards"][8]["items"] += [{"itemType": 1, "itemId": i, "num": 2}
                                           for i in (9602, 9203, 9304, 9404, 9115, 9105)]

    # Every buff field is in percent, as the item's value text prints it: a white helmet gives 1% crit.
    equips, eid = [], 0
    for pos in range(6):
        for q, qen, qcn in QUALITY:
            eid += 1
            equips.append({"id": 1000 * (pos + 1) + q, "name": thing_name(lang, f"equip.{1000 * (pos + 1) + q}"),
                           "desc": L(lang, f"{qen} {EQUIP_POS[pos].lower()}.", f"{qcn}{EQUIP_POS_CN[pos]}。"),
                           "icon": things.equip_picture(pos + 1, q), "ColorLvl": q, "isEffect": 1 if q >= 5 else 0,
                           "equipBuffType": pos % 6 + 1, "baseattack": 20 * q, "attackfactor": 2 * q,
                           "baselife": 20 * q, "lifefactor": 2 * q, "hit": q, "HITGrow": round(0.1 * q, 1),
                           "cri": q, "CRIGrow": round(0.1 * q, 1), "deCri": q, "DeCriGrow": round(0.1 * q, 1),
                           "dod": q, "DODGrow": round(0.1 * q, 1), "EquipsExpGrow": 0, "sellPrice": 100 * q})
    for q, qen, qcn in QUALITY[:4]:
        equips.append({"id": 9000 + q, "name": thing_name(lang, f"equip.{9000 + q}"),
                       "desc": L(lang, "Gives experience to equipment.", "为装备提供经验。"), "icon": "exp_card.png",
                       "ColorLvl": q, "isEffect": 0, "equipBuffType": 99, "baseattack": 0, "attackfactor": 0,
                       "baselife": 0, "lifefactor": 0, "hit": 0, "HITGrow": 0, "cri": 0, "CRIGrow": 0, "deCri": 0,
                       "DeCriGrow": 0, "dod": 0, "DODGrow": 0, "EquipsExpGrow": 50 * q, "sellPrice": 20 * q})
    t["equipsDataConfig"] = equips
    colours = ["White", "Green", "Blue", "Purple", "Orange", "Red", "Black", "Diamond"]
    t["equipsExpConfig"] = [{"equiplevel": lv, **{f"{c}EquipExp": 10 * lv * (k + 1) for k, c in enumerate(colours)},
                             **{f"{c}EquipEatedExp": 5 * lv * (k + 1) for k, c in enumerate(colours)}}
                            for lv in range(1, 81)]
    t["growthFund"] = [{"buildLevel": lv, "gold": 200 + 100 * k} for k, lv in enumerate(range(5, 45, 5))]
    # Welfare gifts of rank experience, items and, from level 5, a piece of equipment.
    def legion_gift(k):
        gift = f"PrestigeExp:{20 * k},item:20001:{k},item:{9001 + (k - 1) // 2}:{k}"
        return gift + (f",equip:{1002 + (k - 5) // 2}:1" if k >= 5 else "")
    t["legionGiftConfig"] = [{"level": k, "needDedicate": 100 * k, "needScore": 1000 * k, "gift": legion_gift(k)}
                             for k in range(1, 11)]
    t["levelConfigs"] = [{"experience": 100 * lv * lv} for lv in range(1, 81)]
    t["ranksConfigs"] = [{"experience": 200 * lv * lv} for lv in range(1, 61)]
    t["openLv"] = [{"id": 1, "maxLv": 80}, {"id": 2, "maxLv": 60}, {"id": 3, "maxLv": 80}, {"id": 4, "maxLv": 50},
                   {"id": 5, "maxLv": 12}]
    # The special tank of each row at the base: the type's grades past the row's five, the higher grade first.
    t["paiwei"] = [{"ID": base_tank_id(ttype, g), "type": ttype, "priority": g - BASE_GRADES[-1]}
                   for g in SPECIAL_GRADES for ttype, _e, _c in TANK_TYPES]
    # Row n for player level n, 70 rows (levels beyond take the last): the districts that suit the level, the
    # outer ring below level 20, the middle ring below 40, then the middle ring and the centre.
    t["playerReviveConfig"] = [{"scatterAreaID": "1,2,3,4" if lv < 20 else "5,6,7,8" if lv < 40 else "5,6,7,8,9"}
                               for lv in range(1, 71)]
    # Secretaries 1 to 5 serve iron, oil, copper, silicon and diamond; the type is the resource's number.
    secs = [(k, en, cn, st) for k, en, cn, st, _ in things.SECRETARIES]
    t["secretaryConfig"] = [{"id": k, "name": thing_name(lang, f"secretary.{k}"), "secretaryType": st, "reqCommandLevel": 5 * k,
                             **{f"assistant{j + 1}OpenLevel": lv for j, lv in enumerate([1, 10, 20, 40, 60])}}
                            for k, en, cn, st in secs]

    def secretary_need(lv):
        # Every step costs gears, from level 20 alloy too; the top level has no next step.
        if lv >= 100:
            return ""
        need = f"item:9501:{max(1, lv // 5)}"
        return need + (f",item:9502:{lv // 20}" if lv >= 20 else "")
    t["secretaryUpgrade"] = [{"secretaryType": st, "level": lv, "property": round(0.01 * lv, 2),
                              "propertyDec": L(lang, f"Yield +{lv}%", f"产量+{lv}%"), "upgradeNeed": secretary_need(lv)}
                             for _, _, _, st in secs for lv in range(1, 101)]
    shop = []
    # The speed-ups never cost more than the gold that finishes the same time (a gold a started minute): a
    # little less, more so for the longer ones; a march item by the share of a march of a few minutes.
    minute_prices = [1, 4, 12, 45, 120, 300]
    march_prices = [1, 1, 1, 2, 3, 4]
    for k, it in enumerate(items[:24]):
        price = (march_prices if k >= 18 else minute_prices)[k % 6]
        shop.append({"itemId": it["Id"], "price": price, "priceType": 1, "pageType": 1 + k % 4,
                     "refId": it["Id"], "rewards": f"item:{it['Id']}:1"})
    t["shopConfig"] = shop
    # Shop, bag and VIP: the items of their own paths, the use-or-buy offers, the item shop's pages and the
    # VIP gift boxes.
    item(9117, 3, 3, bg=4)
    item(1603, 3, 3, bg=4, effect=1)
    item(4101, 3, 3, bg=3)
    for bid, _, _, bg, _ in things.EQUIP_BOXES:
        item(bid, 3, 3, bg=bg, effect=1 if bg >= 5 else 0)
    # Boosts for the buffs that had no item (mdl.BuffType 19, 20, 5, 3, 2, 4).
    for k, buff in enumerate([19, 20, 5, 3, 2, 4]):
        item(9204 + k, 4, 2, bg=3, prop1=str(buff), prop2="28800" if buff > 10 else "86400")
    # What an item does, where its name alone would only be said again.
    uses = {
        9102: ("Moves your base to a tile of your choice on the world map.", "将基地迁移到世界地图上选定的位置。"),
        9201: ("Keeps your base safe from attacks and spying for 8 hours.", "8小时内基地不受攻击和侦察。"),
        9202: ("Raises the iron output of your base for 24 hours.", "24小时内提升基地的铁产量。"),
        9203: ("Your troops march faster for 8 hours.", "8小时内部队行军速度提升。"),
        9204: ("Your tanks deal more damage for 8 hours.", "8小时内坦克造成的伤害提升。"),
        9205: ("Your tanks take less damage for 8 hours.", "8小时内坦克受到的伤害降低。"),
        9206: ("Raises the diamond output of your base for 24 hours.", "24小时内提升基地的钻石产量。"),
        9207: ("Raises the oil output of your base for 24 hours.", "24小时内提升基地的石油产量。"),
        9208: ("Raises the copper output of your base for 24 hours.", "24小时内提升基地的铜产量。"),
        9209: ("Raises the silicon output of your base for 24 hours.", "24小时内提升基地的硅产量。"),
        9501: ("A material of the Item Factory; secretaries level up with it.", "道具工厂的材料，秘书升级时使用。"),
        9502: ("A material of the Item Factory; secretaries level up with it.", "道具工厂的材料，秘书升级时使用。"),
        9503: ("A material of the Item Factory.", "道具工厂的材料。"),
        9504: ("A material of the Item Factory.", "道具工厂的材料。"),
        9602: ("Raises the leadership of a general.", "用于提升将领的统率。"),
        9603: ("Teaches a general a skill.", "用于提升将领的技能。"),
        99031: ("A token of the castle war.", "城堡争夺战的令牌。"),
        99032: ("A seal of the legions' dominion.", "军团领地的印章。"),
        20001: ("Open it for supplies.", "打开可获得补给。"),
        9117: ("Gives your legion a new name.", "为军团改名。"),
        1603: ("Recruits one general of the elite pool.", "可进行一次精英招募。"),
        4101: ("Open it for a tank part.", "打开可获得一个配件。"),
    }
    for q, en, cn in QUALITY:
        uses[9300 + q] = (f"{4 * q} of them combine into a piece of {en.lower()} equipment.", f"{4 * q}个可合成一件{cn}装备。")
        uses[9400 + q] = (f"{5 * q} of them combine into a tank part.", f"{5 * q}个可合成一个配件。")
    for bid, pieces in [(1708, 1), (1709, 1), (1714, 1), (99402, 1), (99412, 2), (99502, 1), (99512, 5)]:
        uses[bid] = (f"Open it for {pieces} piece{'s' if pieces > 1 else ''} of equipment.", f"打开可获得{pieces}件装备。")
    for row in items:
        if row["Id"] in uses:
            row["desc"] = L(lang, *uses[row["Id"]])
    for row in items:  # resource packs are used many at a time
        row["canUseMore"] = 1 if row["Type"] == 1 else 0
    buff_items = {19: 9204, 20: 9205, 10: 9203, 11: 9201, 5: 9206, 1: 9202, 3: 9207, 2: 9208, 4: 9209}
    res_items = {rid: [res_pack_id(rid, k) for k in range(3)] for rid, _, _ in RES}
    # Item ids up to the first 0.
    def offer(i, ids):
        return {**i, **{f"shopId{j}": ids[j - 1] if j <= len(ids) else 0 for j in range(1, 6)}}
    indexes = [offer({"type": 1, "id": b}, [i]) for b, i in buff_items.items()]
    indexes += [offer({"type": kind, "id": rid}, res_items[rid])
                for kind in (2, 3) for rid, _, _ in RES if kind == 2 or rid in (1, 2, 3)]
    t["IndexesConfig"] = indexes
    # The item shop's pages 1 to 4 (resources, buffs, growth, special); ids from 3001 up.
    pages = [(1, [x for rid in (1, 2, 3, 4, 5) for x in res_items[rid]]),
             (2, [9201, 9202, 9203] + list(range(9204, 9210))), (3, [9105, 9104, 1603, 4101]),
             (4, [9102, 9117, 9601, 20001, 1708, 9115])]
    # Written last row first, so that the shop's own order (by refId) is the list's.
    for page, ids in pages:
        for k, iid in reversed(list(enumerate(ids))):
            row = {"itemId": iid, "price": 10 * (page + k), "priceType": 1, "pageType": page,
                   "refId": 3000 + 100 * page + k, "rewards": f"item:{iid}:1"}
            if k % 3 == 1:
                row["originalPrice"] = 20 * (page + k)
            shop.append(row)
    # The arena points shop (pages 5 to 7): real items that no other shop row sells, since the table is
    # keyed by item id; refIds from 5000 up.
    sold = {row["itemId"] for row in shop} | set(range(9401, 9407)) | set(range(9108, 9114)) | {11701}
    for k, it in enumerate([it for it in items if it["Id"] not in sold][:12]):
        shop.append({"itemId": it["Id"], "price": 100 + 20 * k, "priceType": 2, "pageType": 5 + k % 3,
                     "refId": 5000 + k, "rewards": f"item:{it['Id']}:1"})
    # Box contents by level: a speed-up for every level, equipment from VIP 4, a tank from VIP 8.
    def vip_rewards(v, typ):
        out = [f"item:{9001 + (v + typ) % 6}:{v + 1}"]
        if v >= 4:
            out.append(f"equip:{1000 * (1 + v % 6) + min(6, 1 + v // 2)}:{1 + typ}")
        if v >= 8:
            out.append(f"tank:{tank_id(4, 1 + v % 4)}:1")
        return ",".join(out)
    t["vipGift"] = [{"needVipLv": v, "type": typ, "refId": 700 + 2 * v + typ, "rewards": vip_rewards(v, typ),
                     "buyPrice": 0 if typ == 0 else 100 * (v + 1), "showPrice": 200 * (v + 1) * (typ + 1),
                     "icon": f"vip_gift_{typ}.png", "color": min(6, 1 + v // 2), "isEffect": 1 if v >= 2 else 0}
                    for v in range(0, 13) for typ in (0, 1)]
    # The legion store: contribution goods on pages 8 and 9 (price type 3), the war-contribution exchange on
    # page 10 (price type 4); refIds from 8001 up. The table is keyed by item id, so each row's key is its
    # reward's own id, sold by no other row.
    legion_goods = [(8, "item", 1709, 1, 200, 1), (8, "item", 9402, 5, 150, 1), (8, "item", 9403, 5, 300, 2),
                    (8, "item", 1714, 1, 800, 5), (9, "equip", 4004, 1, 1000, 3), (9, "tank", 201, 2, 1200, 2),
                    (9, "item", 99402, 1, 1500, 4), (10, "item", 99031, 1, 100, 1), (10, "item", 99032, 1, 250, 1),
                    (10, "tank", 301, 1, 400, 3), (10, "item", 9404, 3, 150, 6)]
    keys = {row["itemId"] for row in shop}
    for k, (page, kind, rid, count, price, level) in enumerate(legion_goods):
        assert rid not in keys, f"shopConfig: item id {rid} has a row already"
        keys.add(rid)
        shop.append({"itemId": rid, "price": price, "priceType": 4 if page == 10 else 3, "pageType": page,
                     "refId": 8001 + k, "legionLevelOpen": level, "rewards": f"{kind}:{rid}:{count}"})
    return t


FILES = {  # table name -> file, for the tables whose file is named otherwise
    "consecutiveRewards": "contSignTemplates.json", "cumulativeRewards": "contSignTemplates.json",
    "levelConfigs": "humanLevelsConfig.json", "ranksConfigs": "humanRanksConfig.json",
}


ROWS_HEADER, ROWS_SOURCE = "src/core/data/TableRows.h", "src/core/data/TableRows.cpp"
GENERATED = ("// Generated by tools/gen_data.py from the tables it writes; edit the generator and run it again.\n"
             "// clang-format off")


def struct_name(table):
    return table[0].upper() + table[1:] + "Row"


def row_fields(all_tables):
    """Per table, its fields in the order first seen with their C++ type: whole numbers, numbers (a table that
    writes both), text, or the raw value where the rows give lists or mix text and numbers. A field some rows
    lack is optional."""
    out = {}
    for name in sorted({n for t in all_tables for n in t}):
        kinds, seen, rows = {}, {}, 0
        for t in all_tables:
            for row in t.get(name, []):
                rows += 1
                for k, v in row.items():
                    kinds.setdefault(k, set()).add("bool" if isinstance(v, bool) else type(v).__name__)
                    seen[k] = seen.get(k, 0) + 1
        fields = []
        for k, ks in kinds.items():
            if ks <= {"int"}:
                cpp = "std::int64_t"
            elif ks <= {"int", "float"}:
                cpp = "double"
            elif ks == {"str"}:
                cpp = "std::string"
            else:
                cpp = "nlohmann::json"
            fields.append((k, cpp, seen[k] < rows))
        out[name] = fields
    return out


def rows_header(fields):
    out = [GENERATED, "#pragma once", "// The typed row of every data table: one struct per table, its fields as the shipped tables give them.",
           "// A field that some rows lack is optional; a list field, or one that mixes text and numbers, keeps its raw value.",
           "#include <cstdint>", "#include <optional>", "#include <string>", "#include <string_view>", "",
           "#include <nlohmann/json.hpp>", "", "namespace korvane {", "", "class RowReader;", ""]
    for table, fs in fields.items():
        out.append(f"struct {struct_name(table)} {{")
        out.append(f'    static constexpr std::string_view kTable = "{table}";')
        for k, cpp, optional in fs:
            if optional:
                out.append(f"    std::optional<{cpp}> {k};")
            else:
                init = " = 0" if cpp in ("std::int64_t", "double") else ""
                out.append(f"    {cpp} {k}{init};")
        out.append("};")
        out.append(f"void readRow(RowReader& in, const nlohmann::json& row, {struct_name(table)}& out);")
        out.append("")
    out.append("// Reads every table's typed rows (the load at start-up).")
    out.append("void loadTableRows();")
    out.append("")
    out.append("}  // namespace korvane")
    return "\n".join(out) + "\n"


def rows_source(fields):
    out = [GENERATED, '#include "src/core/data/TableRows.h"', "", '#include "src/core/data/Rows.h"', "",
           "namespace korvane {", ""]
    for table, fs in fields.items():
        out.append(f"void readRow(RowReader& in, const nlohmann::json& row, {struct_name(table)}& out) {{")
        for k, _, optional in fs:
            out.append(f'    in.{"optional" if optional else "field"}(row, "{k}", out.{k});')
        out.append("}")
        out.append("")
    out.append("void loadTableRows() {")
    for table in fields:
        out.append(f"    tableRows<{struct_name(table)}>();")
    out.append("}")
    out.append("")
    out.append("}  // namespace korvane")
    return "\n".join(out) + "\n"


def write_rows(root):
    fields = row_fields([tables(lang) for lang in LANGS])
    for path, text in ((ROWS_HEADER, rows_header(fields)), (ROWS_SOURCE, rows_source(fields))):
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)
        print(f"{path}: {len(fields)} tables")


def write(res):
    for lang, folder in LANGS.items():
        out = os.path.join(res, folder)
        os.makedirs(out, exist_ok=True)
        docs = {}
        for name, rows in tables(lang).items():
            docs.setdefault(FILES.get(name, name + ".json"),
                            {"generated": "by tools/gen_data.py; edit the generator, not this file"})[name] = rows
        for file, doc in sorted(docs.items()):
            with open(os.path.join(out, file), "w", encoding="utf-8") as f:
                json.dump(doc, f, ensure_ascii=False, separators=(",", ":"))
                f.write("\n")
        print(f"{out}: {len(docs)} files")


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--res", default="res")
    ap.add_argument("--root", default=".", help="the repository, for the typed rows under src/")
    args = ap.parse_args()
    write(args.res)
    write_rows(args.root)
