#!/usr/bin/env python3
"""The game's things, named and drawn once.

Every general, tank kind and model, building, resource, currency, item, equipment piece, tank part,
technology, mission and chapter has one entry here: its key, its id, one name per language (en, cn, tw),
its look and its quality. The data tables (gen_data.py), the text tables (gen_texts.py) and the art
(art/things_art.py) all read their names and pictures from this one place, so a thing cannot be called or
drawn two ways.

A look is a dict: {"icon": game-icons name, "colour": palette name} for an icon, {"draw": "tank", ...} for
a drawn tank, {"draw": "face", ...} for a drawn portrait. `pictures` maps each picture file of the thing to
the view it shows (icon, small, card, large, cell, side, battle, shard); every view is drawn from the look.

Importing this module checks the catalog: a name used by two things, in any language, is an error.
"""

# Simplified to traditional for the characters our names use.
_SIMPLE = (
    "铁铜矿场钻硅挥厂装仓库级战车轻导弹将军团长队关节务奖励签连续计机书买卖宝产资护经验点数礼线剧话龙风云电东华国荣誉"
    "区钢侦击让备开门应试运输侧轮兴发设复权补给层锋飞阵练师汇总录义条强启览图组题时间尔亚号猎维罗萨彻兰达缘盘营罗预"
    "统领导协调与专两个们这钱币头闻纪员贡献储库观击毁选择间单价体积难济胜负败属详细况态势灵乐结说读写听"
    "据绿蓝红齿迁勋载闪御帅玛赛丝凯奥鲁冲筑钟减炼为争则创动块夺带戏报拥损换敌断无满现确称竞纳络绪缴网规语请购费转边还进键随频响后余兑该"
    "卫传镜电库护卡将领炮箭烧输桥营烟贯坚边阵缘补击溃歼灭凭壳热标剑阅续陆亲岁杂尘枪载庆丛殊围")
_TRADITIONAL = (
    "鐵銅礦場鑽矽揮廠裝倉庫級戰車輕導彈將軍團長隊關節務獎勵簽連續計機書買賣寶產資護經驗點數禮線劇話龍風雲電東華國榮譽"
    "區鋼偵擊讓備開門應試運輸側輪興發設復權補給層鋒飛陣練師匯總錄義條強啟覽圖組題時間爾亞號獵維羅薩徹蘭達緣盤營羅預"
    "統領導協調與專兩個們這錢幣頭聞紀員貢獻儲庫觀擊毀選擇間單價體積難濟勝負敗屬詳細況態勢靈樂結說讀寫聽"
    "據綠藍紅齒遷勳載閃禦帥瑪賽絲凱奧魯衝築鐘減煉為爭則創動塊奪帶戲報擁損換敵斷無滿現確稱競納絡緒繳網規語請購費轉邊還進鍵隨頻響後餘兌該"
    "衛傳鏡電庫護卡將領炮箭燒輸橋營煙貫堅邊陣緣補擊潰殲滅憑殼熱標劍閱續陸親歲雜塵槍載慶叢殊圍")
assert len(_SIMPLE) == len(_TRADITIONAL), "the character table's two rows differ in length"
S2T = dict(zip(_SIMPLE, _TRADITIONAL))


def tw(text):
    return "".join(S2T.get(c, c) for c in text)


QUALITY_COLOURS = ["white", "green", "blue", "purple", "orange", "red"]
QUALITY = [(1, "White", "白色"), (2, "Green", "绿色"), (3, "Blue", "蓝色"), (4, "Purple", "紫色"),
           (5, "Orange", "橙色"), (6, "Red", "红色")]
ROMAN = {1: "I", 2: "II", 3: "III", 4: "IV", 5: "V"}
CN_NUM = {1: "一", 2: "二", 3: "三", 4: "四", 5: "五"}


class Thing:
    def __init__(self, key, kind, tid, en, cn, look=None, quality=None, pictures=None, family=None):
        self.key, self.kind, self.id = key, kind, tid
        self.names = {"en": en, "cn": cn, "tw": tw(cn)}
        self.look = look
        self.quality = quality
        self.pictures = dict(pictures or {})  # file name -> view
        # Things of one family share their picture (a part slot of every kind and quality, a resource and its
        # packs); any other two things are drawn apart.
        self.family = family or key

    def name(self, lang):
        return self.names[lang]

    def look_key(self):
        """One text for the look, the same for every picture made from it."""
        if self.look is None:
            return None
        return ";".join(f"{k}={self.look[k]}" for k in sorted(self.look))


THINGS = {}


def add(thing):
    if thing.key in THINGS:
        raise ValueError(f"thing '{thing.key}' is in the catalog twice")
    THINGS[thing.key] = thing
    return thing


def get(key):
    return THINGS[key]


def of_kind(kind):
    return [t for t in THINGS.values() if t.kind == kind]


def name(key, lang):
    return THINGS[key].name(lang)


# Words of the game, spelt one way everywhere (the texts use these, not their own spelling).
WORDS = {
    "gold": ("gold", "金币"), "diamonds": ("diamonds", "钻石"),
}

# ---------------------------------------------------------------------------------------------- buildings
# Their drawings belong to the base's art; the catalog names them.
BUILDINGS = [  # id, en, cn, maxLevel, maxCount, prosperityRate
    (1, "Iron Mine", "铁矿场", 30, 10, 2), (2, "Copper Mine", "铜矿场", 30, 10, 2),
    (3, "Oil Well", "油井", 30, 10, 2), (4, "Silicon Mine", "硅矿场", 30, 10, 2),
    (5, "Diamond Mine", "钻石矿场", 30, 4, 3), (6, "Command Centre", "指挥中心", 40, 1, 10),
    (7, "Science Centre", "科研中心", 30, 1, 5), (8, "Tank Factory", "坦克工厂", 30, 1, 5),
    (9, "Refit Factory", "改装工厂", 30, 1, 5), (10, "Item Factory", "道具工厂", 30, 1, 4),
    (11, "Warehouse", "仓库", 30, 2, 3), (12, "Equipment Factory", "装备工厂", 30, 1, 4),
]
for _i, _en, _cn, *_ in BUILDINGS:
    add(Thing(f"building.{_i}", "building", _i, _en, _cn))

# ------------------------------------------------------------------------------- resources and currencies
RESOURCES = [  # id, en, cn, look
    (1, "Iron", "铁", {"icon": "metal-bar", "colour": "grey"}),
    (2, "Copper", "铜", {"icon": "metal-bar", "colour": "orange"}),
    (3, "Oil", "石油", {"icon": "oil-drum", "colour": "#6c7f9c"}),
    (4, "Silicon", "硅", {"icon": "crystal-bars", "colour": "green"}),
    (5, "Diamonds", "钻石", {"icon": "cut-diamond", "colour": "blue"}),
]
# The screens ask for a resource's icon by several file names (the item rows', the reward rows'); every one of
# them is the resource's own picture.
RESOURCE_PICTURES = {1: ["Itemtie.png"], 2: ["Itemtong.png"], 3: ["Itemyou.png"], 4: ["Itemgui.png"],
                     5: ["Itembaoshi.png", "jewel.png"]}
for _i, _en, _cn, _look in RESOURCES:
    pics = {f"res_{_i}.png": "icon"}
    pics.update({p: "icon" for p in RESOURCE_PICTURES[_i]})
    add(Thing(f"resource.{_i}", "resource", _i, _en, _cn, _look, pictures=pics, family=f"resource.{_i}"))
add(Thing("currency.gold", "currency", 0, "Gold", "金币", {"icon": "two-coins", "colour": "gold"},
          pictures={"goldcoin.png": "icon", "jinbi1.png": "icon", "icon_gold.png": "icon"}))
add(Thing("currency.energy", "currency", 1, "Energy", "体力", {"icon": "power-lightning", "colour": "yellow"},
          pictures={"energy.png": "icon", "nengliang1.png": "icon", "nengliang2.png": "icon"}))
# The two kinds of experience: the commander's level and the commander's rank.
add(Thing("exp.level", "experience", 1, "Experience", "经验", {"icon": "upgrade", "colour": "green"},
          pictures={"zhandoujingyan.png": "icon"}))
add(Thing("exp.rank", "experience", 2, "Rank experience", "军衔经验", {"icon": "laurel-crown", "colour": "gold"},
          pictures={"shengwang.png": "icon"}))
add(Thing("word.vip", "word", 0, "VIP", "VIP"))
# A tank's and a part's stat against damage (the equipment piece is the "Armour"), and the chapters that win
# equipment and parts.
add(Thing("word.defence", "word", 1, "Defence", "防御"))
add(Thing("word.venture", "word", 2, "Venture", "探险"))

# Spellings a catalog name once had, which no text or data row may use again (patterns, searched anywhere).
OTHER_SPELLINGS = {
    "exp.rank": [r"(?i)\bprestige\b", "声望"],
    "currency.energy": ["能量"],
    "item.9601": [r"(?i)\bgeneral seals?\b", "将领印信"],
    "building.3": [r"(?i)\boil fields?\b", "油田"],
    "word.defence": [r"^Armour\W*$"],
    "word.venture": [r"^Explore\W*$", r"(?i)\b(equipment|parts) raid\b"],
}

# -------------------------------------------------------------------------------------------- tank kinds
# The drawing of a kind: the hull, what stands on it and what it rolls on. Models share it and add marks.
TANK_KINDS = [  # id, en, cn, drawing
    (1, "Tank", "坦克", {"draw": "tank", "body": "tank", "hull": "olive"}),
    (2, "Artillery", "火炮", {"draw": "tank", "body": "artillery", "hull": "sand"}),
    (3, "Rocket Launcher", "火箭炮", {"draw": "tank", "body": "rocket", "hull": "slate"}),
    (4, "Heavy Tank", "重型坦克", {"draw": "tank", "body": "heavy", "hull": "forest"}),
]
TANK_TYPES = [(i, en, cn) for i, en, cn, _ in TANK_KINDS]
for _i, _en, _cn, _look in TANK_KINDS:
    add(Thing(f"tankkind.{_i}", "tankkind", _i, _en, _cn, _look,
              pictures={f"battle_tank{_i}_body.png": "battle", f"partTank{_i}.png": "side"}))


def tank_id(tier, ttype):
    return 100 * tier + ttype


def base_tank_id(ttype, grade):
    return 100000 + 100 * (ttype - 1) + grade


# The factory line: tiers 1 to 4 of every kind (ids 100 x tier + kind), marked with the tier's numeral.
TIERS = [(k, f"Mk {ROMAN[k]}", f"{CN_NUM[k]}型") for k in range(1, 5)]
# The base's own line: grades 1 to 5 are the guard models, 6 and 7 the row's special tanks, 8 the tank slot's
# prize and 9 and 10 the advanced line. Marks: the numeral on the guard models, a star, two stars, ...
GRADES = {g: (f"Guard {{}} Mk {ROMAN[g]}", f"近卫{{}}{CN_NUM[g]}型", f"G{g}") for g in range(1, 6)}
GRADES.update({6: ("Elite {}", "精英{}", "star"), 7: ("Ace {}", "王牌{}", "stars"),
               8: ("Vanguard {}", "先锋{}", "flag"), 9: ("Veteran {}", "老兵{}", "chevron"),
               10: ("Legend {}", "传奇{}", "crown")})


def _model(tid, kind, en, cn, mark, level):
    look = dict(THINGS[f"tankkind.{kind}"].look, mark=mark)
    add(Thing(f"tank.{tid}", "tank", tid, en, cn, look, quality=min(6, level + 1),
              pictures={f"tank_{tid}.png": "cell"}))


for _tier, _ten, _tcn in TIERS:
    for _k, _en, _cn in TANK_TYPES:
        _model(tank_id(_tier, _k), _k, f"{_en} {_ten}", f"{_tcn}{_cn}", ROMAN[_tier], _tier)
for _g, (_fen, _fcn, _mark) in GRADES.items():
    for _k, _en, _cn in TANK_TYPES:
        _model(base_tank_id(_k, _g), _k, _fen.format(_en), _fcn.format(_cn), _mark, _g)

# ------------------------------------------------------------------------------------------------ generals
# A drawn face each: skin, hair, headgear, beard, eyes and the uniform's colour; the quality frame around it.
GENERALS = [  # base id, quality, en, cn, face
    (500001, 5, "Viktor", "维克托", {"skin": 1, "hair": "grey", "hat": "peaked", "beard": "full", "eyes": "narrow",
                                    "coat": "navy", "mark": "scar"}),
    (500002, 5, "Mara", "玛拉", {"skin": 2, "hair": "red", "hat": "beret", "beard": "none", "eyes": "round",
                                "coat": "olive", "mark": "earring", "long": 1}),
    (500003, 5, "Dorian", "多里安", {"skin": 3, "hair": "black", "hat": "none", "beard": "moustache",
                                    "eyes": "round", "coat": "black", "mark": "monocle"}),
    (500004, 5, "Selka", "赛尔卡", {"skin": 0, "hair": "blond", "hat": "pilot", "beard": "none", "eyes": "round",
                                   "coat": "sky", "mark": "goggles", "long": 1}),
    (500005, 5, "Brann", "布兰", {"skin": 4, "hair": "brown", "hat": "helmet", "beard": "stubble", "eyes": "narrow",
                                 "coat": "forest", "mark": "none"}),
    (100001, 1, "Iris", "艾瑞丝", {"skin": 1, "hair": "black", "hat": "cap", "beard": "none", "eyes": "round",
                                  "coat": "grey", "mark": "none", "long": 1}),
    (100002, 1, "Kade", "凯德", {"skin": 5, "hair": "black", "hat": "none", "beard": "goatee", "eyes": "narrow",
                                "coat": "sand", "mark": "none"}),
    (200001, 2, "Lysa", "莉莎", {"skin": 2, "hair": "brown", "hat": "helmet", "beard": "none", "eyes": "round",
                                "coat": "olive", "mark": "none", "long": 1}),
    (200002, 2, "Orin", "奥林", {"skin": 0, "hair": "red", "hat": "beret", "beard": "full", "eyes": "narrow",
                                "coat": "maroon", "mark": "none"}),
    (300001, 3, "Tessa", "泰莎", {"skin": 3, "hair": "white", "hat": "none", "beard": "none", "eyes": "round",
                                 "coat": "navy", "mark": "glasses", "long": 1}),
    (300002, 3, "Rurik", "鲁里克", {"skin": 1, "hair": "blond", "hat": "ushanka", "beard": "full", "eyes": "round",
                                   "coat": "grey", "mark": "none"}),
    (400001, 4, "Vela", "维拉", {"skin": 4, "hair": "black", "hat": "peaked", "beard": "none", "eyes": "narrow",
                                "coat": "black", "mark": "scar", "long": 1}),
    (400002, 4, "Hale", "黑尔", {"skin": 2, "hair": "grey", "hat": "none", "beard": "moustache", "eyes": "round",
                                "coat": "forest", "mark": "eyepatch"}),
]
for _base, _q, _en, _cn, _face in GENERALS:
    add(Thing(f"general.{_base}", "general", _base, _en, _cn, dict(_face, draw="face"), quality=_q,
              pictures={f"general_{_base}.png": "card", f"general_{_base}_s.png": "small",
                        f"general_{_base}_b.png": "large"}))

# Commanders' photos (the player's own face and other players'): photo n is small_n and big_n; the settings'
# choice k (head_k) is photo k - 1, shown as small_{k} below 10 and small_0 for the tenth.
AVATARS = [  # portraits 0, 1 and 4 are the female commander's, as the sex mark beside a name tells them
    {"skin": 1, "hair": "brown", "hat": "peaked", "beard": "none", "eyes": "round", "coat": "olive", "mark": "earring",
     "long": 1},
    {"skin": 0, "hair": "blond", "hat": "none", "beard": "none", "eyes": "round", "coat": "navy", "mark": "none",
     "long": 1},
    {"skin": 3, "hair": "black", "hat": "beret", "beard": "moustache", "eyes": "round", "coat": "maroon",
     "mark": "none"},
    {"skin": 2, "hair": "red", "hat": "cap", "beard": "stubble", "eyes": "narrow", "coat": "grey", "mark": "none"},
    {"skin": 5, "hair": "black", "hat": "cap", "beard": "none", "eyes": "round", "coat": "forest", "mark": "none",
     "long": 1},
    {"skin": 1, "hair": "grey", "hat": "none", "beard": "full", "eyes": "narrow", "coat": "black", "mark": "none"},
    {"skin": 4, "hair": "brown", "hat": "pilot", "beard": "goatee", "eyes": "round", "coat": "sky", "mark": "goggles"},
    {"skin": 0, "hair": "white", "hat": "peaked", "beard": "moustache", "eyes": "round", "coat": "navy",
     "mark": "none"},
    {"skin": 2, "hair": "black", "hat": "none", "beard": "stubble", "eyes": "narrow", "coat": "sand",
     "mark": "glasses"},
    {"skin": 3, "hair": "brown", "hat": "ushanka", "beard": "goatee", "eyes": "round", "coat": "olive",
     "mark": "none"},
    {"skin": 1, "hair": "blond", "hat": "beret", "beard": "full", "eyes": "round", "coat": "forest", "mark": "none"},
    {"skin": 4, "hair": "black", "hat": "cap", "beard": "none", "eyes": "narrow", "coat": "grey", "mark": "scar"},
    {"skin": 0, "hair": "red", "hat": "helmet", "beard": "full", "eyes": "round", "coat": "maroon", "mark": "none"},
]
for _n, _face in enumerate(AVATARS):
    pics = {f"small_{_n}.png": "small", f"big_{_n}.png": "large"}
    if _n == 0:
        pics["head_10.png"] = "small"
    elif _n < 10:
        pics[f"head_{_n}.png"] = "small"
    add(Thing(f"photo.{_n}", "photo", _n, f"Photo {_n}", f"头像{_n}", dict(_face, draw="face", frame="steel"),
              pictures=pics))

# The command centre's secretaries, by id: each serves one resource (its type is the resource's number).
SECRETARIES = [  # id, en, cn, resource, face
    (1, "Iron Secretary", "钢铁秘书", 1, {"skin": 1, "hair": "brown", "hat": "none", "beard": "none", "eyes": "round",
                                        "coat": "grey", "mark": "glasses", "long": 1}),
    (2, "Oil Secretary", "石油秘书", 3, {"skin": 3, "hair": "black", "hat": "cap", "beard": "none", "eyes": "round",
                                       "coat": "navy", "mark": "earring", "long": 1}),
    (3, "Copper Secretary", "铜矿秘书", 2, {"skin": 0, "hair": "red", "hat": "none", "beard": "none", "eyes": "narrow",
                                          "coat": "maroon", "mark": "none", "long": 1}),
    (4, "Silicon Secretary", "硅矿秘书", 4, {"skin": 2, "hair": "blond", "hat": "beret", "beard": "none",
                                           "eyes": "round", "coat": "forest", "mark": "none"}),
    (5, "Diamond Secretary", "钻石秘书", 5, {"skin": 4, "hair": "white", "hat": "none", "beard": "moustache",
                                           "eyes": "narrow", "coat": "black", "mark": "monocle"}),
]
for _i, _en, _cn, _res, _face in SECRETARIES:
    add(Thing(f"secretary.{_i}", "secretary", _i, _en, _cn, dict(_face, draw="face", frame="steel"),
              pictures={f"secretary_{_i}.png": "card"}))

# ----------------------------------------------------------------------------------- equipment and parts
EQUIP_POS = [  # position, en, cn, look
    (1, "Helmet", "头盔", {"icon": "brodie-helmet", "colour": "white"}),
    (2, "Armour", "护甲", {"icon": "armor-vest", "colour": "white"}),
    (3, "Gloves", "手套", {"icon": "gloves", "colour": "white"}),
    (4, "Boots", "战靴", {"icon": "leather-boot", "colour": "white"}),
    (5, "Badge", "徽章", {"icon": "police-badge", "colour": "white"}),
    (6, "Medal", "勋章", {"icon": "medal", "colour": "white"}),
]
def equip_picture(pos, q):
    return f"equip_{pos}_{q}.png"


# A piece is drawn in its quality's colour: a "Blue Helmet" is a blue helmet.
for _pos, _pen, _pcn, _look in EQUIP_POS:
    for _q, _qen, _qcn in QUALITY:
        add(Thing(f"equip.{1000 * _pos + _q}", "equipment", 1000 * _pos + _q, f"{_qen} {_pen}", f"{_qcn}{_pcn}",
                  dict(_look, colour=QUALITY_COLOURS[_q - 1]), quality=_q,
                  pictures={equip_picture(_pos, _q): "icon"}))
for _q, _qen, _qcn in QUALITY[:4]:
    add(Thing(f"equip.{9000 + _q}", "equipment", 9000 + _q, f"{_qen} Experience Card", f"{_qcn}经验卡",
              {"icon": "card-play", "colour": "gold"}, quality=_q, pictures={"exp_card.png": "icon"},
              family="equip.expcard"))

PARTS = [  # slot, en, cn, look
    (1, "Barrel", "炮管", {"icon": "reload-gun-barrel", "colour": "steelLight"}),
    (2, "Turret", "炮塔", {"icon": "turret", "colour": "steelLight"}),
    (3, "Hull", "车体", {"icon": "metal-plate", "colour": "steelLight"}),
    (4, "Tracks", "履带", {"icon": "tank-tread", "colour": "steelLight"}),
    (5, "Engine", "引擎", {"icon": "gear-hammer", "colour": "steelLight"}),
    (6, "Radar", "雷达", {"icon": "radar-dish", "colour": "steelLight"}),
    (7, "Armour Plate", "装甲板", {"icon": "armor-upgrade", "colour": "steelLight"}),
    (8, "Fuel Tank", "油箱", {"icon": "jerrycan", "colour": "steelLight"}),
]


def part_id(ttype, slot, q):
    return 32 * (ttype - 1) + 4 * (slot - 1) + (q - 1)


for _k, _ken, _kcn in TANK_TYPES:
    for _slot, _sen, _scn, _look in PARTS:
        for _q in range(2, 6):
            _pid = part_id(_k, _slot, _q)
            add(Thing(f"part.{_pid}", "part", _pid, f"{QUALITY[_q - 1][1]} {_ken} {_sen}",
                      f"{QUALITY[_q - 1][2]}{_kcn}{_scn}", _look, quality=_q,
                      pictures={f"part_{_slot}.png": "icon"}, family=f"partslot.{_slot}"))

# -------------------------------------------------------------------------------------------- technologies
TECHS = [  # en, cn, look
    ("Iron Refining", "铁精炼", {"icon": "anvil-impact", "colour": "grey"}),
    ("Artillery Armour", "火炮装甲", {"icon": "checked-shield", "colour": "#d8c08a"}),
    ("Artillery Guns", "火炮火力", {"icon": "cannon", "colour": "#d8c08a"}),
    ("Oil Refining", "石油精炼", {"icon": "oil-pump", "colour": "#6c7f9c"}),
    ("Tank Armour", "坦克装甲", {"icon": "checked-shield", "colour": "green"}),
    ("Tank Guns", "坦克火力", {"icon": "reload-gun-barrel", "colour": "green"}),
    ("Copper Refining", "铜精炼", {"icon": "anvil-impact", "colour": "orange"}),
    ("Rocket Armour", "火箭炮装甲", {"icon": "checked-shield", "colour": "blue"}),
    ("Rocket Launchers", "火箭炮火力", {"icon": "missile-pod", "colour": "blue"}),
    ("Silicon Refining", "硅精炼", {"icon": "anvil-impact", "colour": "green"}),
    ("Heavy Armour", "重坦装甲", {"icon": "checked-shield", "colour": "purple"}),
    ("Heavy Guns", "重坦火力", {"icon": "heavy-bullets", "colour": "purple"}),
    ("Construction", "建筑学", {"icon": "hammer-nails", "colour": "yellow"}),
    ("Diamond Refining", "钻石精炼", {"icon": "diamond-hard", "colour": "blue"}),
    ("Storage Protection", "仓库保护", {"icon": "locked-chest", "colour": "steelLight"}),
    ("War Experience", "战争经验", {"icon": "laurels", "colour": "gold"}),
    ("Engines", "引擎改良", {"icon": "speedometer", "colour": "red"}),
]
for _k, (_en, _cn, _look) in enumerate(TECHS, start=1):
    add(Thing(f"tech.{_k}", "tech", _k, _en, _cn, _look, pictures={f"tech_{_k}.png": "icon"}))

# --------------------------------------------------------------------------------------------------- items
ITEMS = {}  # id -> Thing; gen_data.py writes ItemConfig from these and its own numbers


def item(iid, en, cn, look, quality=None, picture=None, family=None):
    t = add(Thing(f"item.{iid}", "item", iid, en, cn, look, quality=quality,
                  pictures={picture: "icon"} if picture else {}, family=family))
    ITEMS[iid] = t
    return t


SPEEDUP_TARGETS = [(1, "Building", "建筑"), (2, "Production", "生产"), (3, "Research", "研究"), (4, "March", "行军")]
SPEEDUP_MINUTES = [(1, "1 min", "1分钟"), (5, "5 min", "5分钟"), (15, "15 min", "15分钟"), (60, "1 hour", "1小时"),
                   (180, "3 hours", "3小时"), (480, "8 hours", "8小时")]
# A march speed-up takes a share of the march off: in percent, one per item of the kind.
SPEEDUP_MARCH_PERCENT = [5, 10, 25, 50, 75, 100]
SPEEDUP_LOOKS = {1: {"icon": "hourglass", "colour": "yellow"}, 2: {"icon": "hourglass", "colour": "green"},
                 3: {"icon": "hourglass", "colour": "blue"}, 4: {"icon": "hourglass", "colour": "orange"}}


def res_pack_id(rid, k):
    """Resource packs 9100 + 10 x resource + size; iron's stand at 9160, as 9110 to 9113 are the parts' own."""
    return (9160 if rid == 1 else 9100 + rid * 10) + k


_n = 0
for _target, _ten, _tcn in SPEEDUP_TARGETS:
    for _k, (_m, _men, _mcn) in enumerate(SPEEDUP_MINUTES):
        _n += 1
        if _target == 4:
            _men = _mcn = f"{SPEEDUP_MARCH_PERCENT[_k]}%"
        item(9000 + _n, f"{_ten} Speed-up {_men}", f"{_tcn}加速{_mcn}", SPEEDUP_LOOKS[_target],
             picture=f"speedup_{_target}.png", family=f"speedup.{_target}")
for _rid, _en, _cn, _look in RESOURCES:
    for _k, _amount in enumerate([1000, 10000, 100000]):
        item(res_pack_id(_rid, _k), f"{_en} x{_amount}", f"{_cn}{_amount}", _look, picture=f"res_{_rid}.png",
             family=f"resource.{_rid}")
item(9102, "Base Relocation", "迁城令", {"icon": "teleport", "colour": "blue"}, picture="move_base.png")
item(9201, "Shield 8h", "护盾8小时", {"icon": "energy-shield", "colour": "blue"}, picture="shield.png")
# Boosts by buff (mdl.BuffType): what they raise is their look.
BOOSTS = [  # id, buff, en, cn, look
    (9202, 1, "Iron Boost 24h", "铁产量提升24小时", {"icon": "metal-bar", "colour": "grey", "badge": "up"}),
    (9203, 10, "March Boost 8h", "行军提速8小时", {"icon": "tank-tread", "colour": "orange", "badge": "up"}),
    (9204, 19, "Damage Boost 8h", "伤害提升8小时", {"icon": "crossed-swords", "colour": "red", "badge": "up"}),
    (9205, 20, "Enemy Damage Cut 8h", "减伤8小时", {"icon": "shield-reflect", "colour": "blue", "badge": "down"}),
    (9206, 5, "Diamond Boost 24h", "钻石产量提升24小时", {"icon": "cut-diamond", "colour": "blue", "badge": "up"}),
    (9207, 3, "Oil Boost 24h", "石油产量提升24小时", {"icon": "oil-drum", "colour": "#6c7f9c", "badge": "up"}),
    (9208, 2, "Copper Boost 24h", "铜产量提升24小时", {"icon": "metal-bar", "colour": "orange", "badge": "up"}),
    (9209, 4, "Silicon Boost 24h", "硅产量提升24小时", {"icon": "crystal-bars", "colour": "green", "badge": "up"}),
]
for _i, _buff, _en, _cn, _look in BOOSTS:
    item(_i, _en, _cn, _look, picture=f"boost_{_buff}.png")
for _q, _en, _cn in QUALITY:
    item(9300 + _q, f"{_en} Equipment Shard", f"{_cn}装备碎片",
         {"icon": "broken-shield", "colour": QUALITY_COLOURS[_q - 1]}, quality=_q, picture=f"equip_shard_{_q}.png")
    item(9400 + _q, f"{_en} Part Shard", f"{_cn}配件碎片",
         {"icon": "cogsplosion", "colour": QUALITY_COLOURS[_q - 1]}, quality=_q, picture=f"part_shard_{_q}.png")
for _k, (_en, _cn, _icon, _colour) in enumerate([("Gear", "齿轮", "gears", "steelLight"),
                                                ("Alloy", "合金", "stone-block", "grey"),
                                                ("Circuit", "电路板", "circuitry", "green"),
                                                ("Fuel Cell", "燃料电池", "battery-pack", "yellow")]):
    item(9501 + _k, _en, _cn, {"icon": _icon, "colour": _colour}, picture=f"material_{_k + 1}.png")
for _k, (_en, _cn, _icon, _colour) in enumerate([("Steel Plate", "钢板", "metal-plate", "green"),
                                                ("Servo Motor", "伺服电机", "gear-stick", "blue"),
                                                ("Optic Lens", "光学镜片", "microscope-lens", "purple"),
                                                ("Reactor Core", "反应核心", "atom", "orange")]):
    item(9108 + _k, _en, _cn, {"icon": _icon, "colour": _colour}, picture=f"part_material_{_k + 1}.png")
item(9112, "Lucky Charm", "幸运符", {"icon": "clover", "colour": "green"}, picture="part_luck.png")
item(9113, "Transform Guarantee", "改造保护符", {"icon": "shield-reflect", "colour": "gold"},
     picture="part_guarantee.png")
item(11701, "Universal Part Shard", "万能配件碎片", {"icon": "puzzle", "colour": "orange"}, picture="wannengsuipian.png")
item(9601, "General Medal", "将领勋章", {"icon": "ribbon-medal", "colour": "purple"}, picture="general_seal.png")
item(9602, "General Leadership Book", "将领统率书", {"icon": "book-cover", "colour": "gold"},
     picture="leadership_book.png")
item(9603, "General Skill Book", "将领技能书", {"icon": "spell-book", "colour": "purple"}, picture="skill_book.png")
item(9104, "Commander Skill Book", "指挥官技能书", {"icon": "book-pile", "colour": "purple"}, picture="skill.png")
item(9105, "Leadership Manual", "统率手册", {"icon": "star-medal", "colour": "gold"}, picture="leadership.png")
item(9115, "Rename Card", "改名卡", {"icon": "id-card", "colour": "purple"}, picture="rename_card.png")
item(99031, "Castle Token", "城堡令牌", {"icon": "crown-coin", "colour": "gold"}, picture="castle_token.png")
item(99032, "Dominion Seal", "领地印章", {"icon": "stamper", "colour": "red"}, picture="castle_seal.png")
item(20001, "Supply Box", "补给箱", {"icon": "locked-chest", "colour": "orange"}, picture="box.png")
item(9117, "Legion Rename Card", "军团改名卡", {"icon": "quill-ink", "colour": "blue"}, picture="guild_rename.png")
item(1603, "Elite Recruit Order", "精英招募令", {"icon": "scroll-unfurled", "colour": "gold"}, picture="recruit_order.png")
item(4101, "Tank Part Crate", "配件箱", {"icon": "wooden-crate", "colour": "orange"}, picture="part_crate.png")
# Each box its own picture: the chest's shape and its quality's colour.
EQUIP_BOXES = [(1708, "Green Equipment Box", "绿色装备箱", 2, "open-chest"),
               (1709, "Blue Equipment Box", "蓝色装备箱", 3, "open-chest"),
               (1714, "Purple Equipment Box", "紫色装备箱", 4, "open-chest"),
               (99402, "Equipment Chest", "装备宝箱", 4, "chest"),
               (99412, "Twin Equipment Chest", "双件装备宝箱", 4, "strongbox"),
               (99502, "Elite Equipment Chest", "精英装备宝箱", 5, "open-treasure-chest"),
               (99512, "Grand Equipment Chest", "豪华装备宝箱", 5, "locked-box")]
for _i, _en, _cn, _bg, _icon in EQUIP_BOXES:
    item(_i, _en, _cn, {"icon": _icon, "colour": QUALITY_COLOURS[_bg - 1]}, quality=_bg,
         picture=f"equip_box_{_i}.png")

# ---------------------------------------------------------------------------------- chapters and missions
CHAPTERS = [  # chapter number, en, cn
    (1, "Border Dawn", "边境黎明"), (2, "Iron Valley", "钢铁山谷"), (3, "River Crossing", "渡河之战"),
    (4, "Dust Roads", "尘土之路"), (5, "Frozen Pass", "冰封隘口"), (6, "Burning Fields", "燃烧的田野"),
    (7, "Steel Rain", "钢铁之雨"), (8, "Night March", "夜间行军"), (9, "Red Ridge", "赤色山脊"),
    (10, "Last Bridge", "最后的桥"), (11, "Storm Front", "风暴前线"), (12, "Final Siege", "最终围攻"),
]
# The chapter list's pictures show the place each chapter is named after.
CHAPTER_ICONS = {1: "sunrise", 2: "mountains", 3: "river", 4: "dust-cloud", 5: "snowflake-1", 6: "burning-forest",
                 7: "heavy-rain", 8: "night-sky", 9: "cliff-crossing", 10: "stone-bridge", 11: "lightning-storm",
                 12: "siege-tower"}


def _chapter(cid, en, cn, icon, picture):
    add(Thing(f"chapter.{cid}", "chapter", cid, en, cn, {"kind": "picture", "icon": icon, "colour": "ground"},
              pictures={picture: "picture"}))


for _c, _en, _cn in CHAPTERS:
    _chapter(100 + _c, _en, _cn, CHAPTER_ICONS[_c], f"chapter_{_c}.png")
_chapter(201, "Equipment Venture", "装备探险", "brodie-helmet", "chapter_venture_equip.png")
_chapter(301, "Parts Venture", "配件探险", "cog", "chapter_venture_parts.png")


def mission_name(chapter, k):
    """Missions keep their place in the name: the chapter's name and the step."""
    t = THINGS[f"chapter.{100 + chapter}"]
    return f"{t.names['en']} {k}", f"{t.names['cn']}{k}"


for _c, _en, _cn in CHAPTERS:
    for _k in range(1, 9):
        _men, _mcn = mission_name(_c, _k)
        add(Thing(f"mission.{(100 + _c) * 100 + _k}", "mission", (100 + _c) * 100 + _k, _men, _mcn))
for _cid, _en, _cn in ((201, "Venture", "探险"), (301, "Salvage", "回收")):
    for _k in range(1, 13):
        add(Thing(f"mission.{_cid * 100 + _k}", "mission", _cid * 100 + _k, f"{_en} {_k}", f"{_cn}{_k}"))
for _k in range(1, 4):
    add(Thing(f"mission.{1000 + _k}", "mission", 1000 + _k, f"Drill {_k}", f"演习{_k}"))


# ------------------------------------------------------------------------------------------------- checks
def check():
    """A name used by two things, a picture shown by two things with different looks, or one picture or one
    look shared by things of two families, is an error."""
    seen = {}
    for t in THINGS.values():
        for lang, n in t.names.items():
            other = seen.setdefault((lang, n), t.key)
            if other != t.key:
                raise ValueError(f"the name '{n}' ({lang}) is used by {other} and {t.key}")
    looks = {}
    for t in THINGS.values():
        if t.pictures and t.look is None:
            raise ValueError(f"{t.key} has pictures but no look")
        for pic in t.pictures:
            owner = looks.setdefault(pic, (t.key, t.look_key()))
            if owner[1] != t.look_key():
                raise ValueError(f"picture '{pic}' of {t.key} comes from another look than the same picture of "
                                 f"{owner[0]}")
    families = {}
    for t in THINGS.values():
        keys = list(t.pictures) + ([t.look_key()] if t.pictures else [])
        for k in keys:
            owner = families.setdefault(k, (t.family, t.key))
            if owner[0] != t.family:
                raise ValueError(f"{t.key} and {owner[1]} are drawn alike ({k})")
    return True


check()
