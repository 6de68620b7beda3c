-- Wireshark and tshark: the unit messages of pellar-udp, decoded as the
-- program reads them.
--
-- A unit message is "{", a one-byte code, "}" and a payload, on UDP: to port
-- 33334 for a unit, to port 33333 from one. The direction is told by the
-- destination port alone. What a message from a unit shows is what the
-- program makes of it: the first 201 bytes over zeros, so that a position
-- past the datagram's end reads as 0; a flag on only for 0x01; a host name up
-- to its first 0x00 and at most 13 characters, a unit name at most 12, each
-- byte one Latin-1 character; byte 2 shown but never judged, as the program
-- never looks at it; and a datagram whose byte 0 is not "{" marked as one the
-- program drops.
--
-- Install: copy into ~/.local/lib/wireshark/plugins/ (the build's target
-- install-wireshark-plugin does), or load once with
--   tshark -X lua_script:pellar-units.lua -r capture.pcapng
--
-- Fields, for filters and for tshark -T fields -e:
--   pellar.direction   "to unit" or "from unit"
--   pellar.open        byte 0; pellar.code byte 1; pellar.close byte 2
--   pellar.code_name   DHCP, NTP, HOSTNAME, GATEWAY, NETMASK, IP, MAC,
--                      NTP SERVER, DISCOVER, QUERY <item>, QUERY ITEM <n>,
--                      CODE <n>
--   pellar.kind        discovery, query, setting (to a unit); discovery
--                      answer, answer (from one); unknown; dropped
--   pellar.dhcp, pellar.ntp                       flags
--   pellar.hostname, pellar.unit_name             names, in UTF-8
--   pellar.gateway, pellar.netmask, pellar.ip, pellar.ntp_server
--   pellar.mac         as the program shows it, 00-1A-2B-3C-4D-5E
--   pellar.name_end    the 0x00 that ends a name
--   pellar.zero_filled how many bytes of a value lay past the datagram's end
--                      and read as 0
--   pellar.unread      bytes of a message from a unit the program does not read
--   pellar.past_buffer bytes of a message from a unit past the 201 the program
--                      copies at all
--   pellar.extra       bytes of a message to a unit past what its code carries
--   pellar.dropped     present, true, when byte 0 is not "{"

local UNIT_PORT = 33334
local LISTEN_PORT = 33333
local RECEIVE_BUFFER_SIZE = 201
local OPEN_BRACE = 0x7B
local HEAD_SIZE = 3
local QUERY_OFFSET = 100
local DISCOVER = 200
local HOST_NAME_LIMIT = 13
local UNIT_NAME_LIMIT = 12
local MAC_SIZE = 6
local ADDRESS_SIZE = 4

-- The layouts of the item codes: what a setting carries and an answer holds.
local FLAG, HOST_NAME, ADDRESS, MAC = 1, 2, 3, 4
local ITEMS = {
    [1] = { name = "DHCP", layout = FLAG, field = "dhcp" },
    [2] = { name = "NTP", layout = FLAG, field = "ntp" },
    [3] = { name = "HOSTNAME", layout = HOST_NAME, field = "hostname" },
    [10] = { name = "GATEWAY", layout = ADDRESS, field = "gateway" },
    [11] = { name = "NETMASK", layout = ADDRESS, field = "netmask" },
    [12] = { name = "IP", layout = ADDRESS, field = "ip" },
    [13] = { name = "MAC", layout = MAC, field = "mac" },
    [14] = { name = "NTP SERVER", layout = ADDRESS, field = "ntp_server" },
}

-- The names the program's traces give the codes.
local function code_name(code)
    local item = ITEMS[code]
    if item then
        return item.name
    end
    if code == DISCOVER then
        return "DISCOVER"
    end
    if code >= QUERY_OFFSET and code < DISCOVER then
        local queried = ITEMS[code - QUERY_OFFSET]
        return "QUERY " .. (queried and queried.name or ("ITEM " .. (code - QUERY_OFFSET)))
    end
    return "CODE " .. code
end

local CODE_NAMES = {}
for code = 0, 255 do
    CODE_NAMES[code] = code_name(code)
end

local pellar = Proto("pellar", "Pellar unit messages")

local f = {
    direction = ProtoField.string("pellar.direction", "Direction"),
    kind = ProtoField.string("pellar.kind", "Kind"),
    open = ProtoField.uint8("pellar.open", "Byte 0", base.HEX),
    code = ProtoField.uint8("pellar.code", "Code", base.DEC, CODE_NAMES),
    close = ProtoField.uint8("pellar.close", "Byte 2", base.HEX),
    code_name = ProtoField.string("pellar.code_name", "Code name"),
    dhcp = ProtoField.bool("pellar.dhcp", "DHCP", base.NONE, { "on", "off" }),
    ntp = ProtoField.bool("pellar.ntp", "NTP", base.NONE, { "on", "off" }),
    hostname = ProtoField.string("pellar.hostname", "Host name"),
    unit_name = ProtoField.string("pellar.unit_name", "Unit name"),
    gateway = ProtoField.ipv4("pellar.gateway", "Gateway"),
    netmask = ProtoField.ipv4("pellar.netmask", "Netmask"),
    ip = ProtoField.ipv4("pellar.ip", "IP address"),
    ntp_server = ProtoField.ipv4("pellar.ntp_server", "NTP server"),
    mac = ProtoField.string("pellar.mac", "MAC address"),
    name_end = ProtoField.uint8("pellar.name_end", "Name end", base.HEX),
    zero_filled = ProtoField.uint32("pellar.zero_filled", "Bytes read as 0 past the end", base.DEC),
    unread = ProtoField.bytes("pellar.unread", "Not read by the program"),
    past_buffer = ProtoField.bytes("pellar.past_buffer", "Past the program's receive buffer of 201 bytes"),
    extra = ProtoField.bytes("pellar.extra", "Past what the code carries"),
    dropped = ProtoField.bool("pellar.dropped", "Dropped by the program"),
}
pellar.fields = {
    f.direction, f.kind, f.open, f.code, f.close, f.code_name, f.dhcp, f.ntp, f.hostname, f.unit_name,
    f.gateway, f.netmask, f.ip, f.ntp_server, f.mac, f.name_end, f.zero_filled, f.unread, f.past_buffer, f.extra,
    f.dropped,
}

local e = {
    dropped = ProtoExpert.new("pellar.expert.dropped", "Byte 0 is not \"{\": the program drops this datagram",
        expert.group.MALFORMED, expert.severity.WARN),
    zero_filled = ProtoExpert.new("pellar.expert.zero_filled", "Shorter than its code's value: read as 0 past the end",
        expert.group.PROTOCOL, expert.severity.NOTE),
    no_name_end = ProtoExpert.new("pellar.expert.no_name_end", "Host name without the 0x00 that ends it",
        expert.group.PROTOCOL, expert.severity.WARN),
}
pellar.experts = { e.dropped, e.zero_filled, e.no_name_end }

-- The bytes as one side reads them: a message from a unit as the program's
-- receive buffer holds it, one to a unit whole.
local function message_view(tvb, from_unit)
    local length = tvb:len()
    if from_unit and length > RECEIVE_BUFFER_SIZE then
        length = RECEIVE_BUFFER_SIZE
    end
    local view = { tvb = tvb, length = length }
    function view.at(position)
        if position < view.length then
            return tvb(position, 1):uint()
        end
        return 0
    end
    -- The datagram's bytes from first for count positions, as far as it has
    -- them; nil when it has none of them.
    function view.range(first, count)
        local present = math.min(count, view.length - first)
        if present <= 0 then
            return nil, count
        end
        return tvb(first, present), count - present
    end
    return view
end

local function add_value(tree, field, range, value)
    if range then
        return tree:add(field, range, value)
    end
    local item = tree:add(field, value)
    item:set_generated()
    return item
end

local function note_zero_filled(tree, item, missing)
    if missing > 0 then
        tree:add(f.zero_filled, missing):set_generated()
        item:add_proto_expert_info(e.zero_filled)
    end
end

local function utf8_of_byte(b)
    if b < 0x80 then
        return string.char(b)
    end
    return string.char(0xC0 + math.floor(b / 64), 0x80 + b % 64)
end

local function latin1_to_utf8(bytes)
    return (bytes:gsub("[\128-\255]", function(c) return utf8_of_byte(c:byte()) end))
end

-- For the Info column, which shows names in one line: as pellar-ctl writes
-- them on a terminal, C0, DEL, C1 and the backslash as visible escapes, so
-- that a name can neither break the line nor pass for another.
local function visible_latin1(bytes)
    return (bytes:gsub(".", function(c)
        local b = c:byte()
        if b < 0x20 or (b >= 0x7F and b <= 0x9F) or b == 0x5C then
            return string.format("\\x%02x", b)
        end
        return utf8_of_byte(b)
    end))
end

local function mac_text(octets)
    return string.format("%02X-%02X-%02X-%02X-%02X-%02X", octets[1], octets[2], octets[3], octets[4], octets[5],
        octets[6])
end

-- Each decoder adds the value its layout carries from byte 3 on and returns
-- the text for the Info column and the first position after what it read.

local function decode_flag(view, tree, item)
    local range, missing = view.range(HEAD_SIZE, 1)
    local byte = view.at(HEAD_SIZE)
    local on = byte == 0x01
    local added = add_value(tree, f[item.field], range, on)
    if byte ~= 0x00 and byte ~= 0x01 then
        added:append_text(string.format(" (0x%02X: only 0x01 is on)", byte))
    end
    note_zero_filled(tree, added, missing)
    return on and "on" or "off", HEAD_SIZE + 1
end

local function decode_address(view, tree, item)
    local range, missing = view.range(HEAD_SIZE, ADDRESS_SIZE)
    local octets = {}
    for index = 0, ADDRESS_SIZE - 1 do
        octets[#octets + 1] = tostring(view.at(HEAD_SIZE + index))
    end
    local dotted = table.concat(octets, ".")
    local added = add_value(tree, f[item.field], range, Address.ip(dotted))
    note_zero_filled(tree, added, missing)
    return dotted, HEAD_SIZE + ADDRESS_SIZE
end

local function decode_mac(view, tree, item)
    local range, missing = view.range(HEAD_SIZE, MAC_SIZE)
    local octets = {}
    for index = 0, MAC_SIZE - 1 do
        octets[#octets + 1] = view.at(HEAD_SIZE + index)
    end
    local text = mac_text(octets)
    local added = add_value(tree, f[item.field], range, text)
    note_zero_filled(tree, added, missing)
    return text, HEAD_SIZE + MAC_SIZE
end

-- A name from byte 3 up to its first 0x00, at most limit characters (no
-- limit for one to a unit: it carries what it carries).
local function decode_name(view, tree, field, limit, expect_end)
    local stop = view.length
    if limit and HEAD_SIZE + limit < stop then
        stop = HEAD_SIZE + limit
    end
    local position = HEAD_SIZE
    while position < stop and view.at(position) ~= 0 do
        position = position + 1
    end
    local count = position - HEAD_SIZE
    local raw = ""
    local added
    if count > 0 then
        local range = view.tvb(HEAD_SIZE, count)
        raw = range:raw()
        added = tree:add(field, range, latin1_to_utf8(raw))
    else
        added = add_value(tree, field, nil, "")
    end
    local next_position = position
    -- Stopped by a 0x00 rather than by the limit or the datagram's end.
    if position < stop then
        tree:add(f.name_end, view.tvb(position, 1))
        next_position = position + 1
    elseif expect_end then
        added:add_proto_expert_info(e.no_name_end)
    end
    return visible_latin1(raw), next_position
end

local function decode_item(view, tree, item, from_unit)
    if item.layout == FLAG then
        return decode_flag(view, tree, item)
    elseif item.layout == ADDRESS then
        return decode_address(view, tree, item)
    elseif item.layout == MAC then
        return decode_mac(view, tree, item)
    end
    return decode_name(view, tree, f.hostname, from_unit and HOST_NAME_LIMIT or nil, not from_unit)
end

-- The bytes from position from on that nobody reads: for a message from a
-- unit those the program does not read within its buffer, and those past
-- it; for one to a unit those past what its code carries.
local function add_rest(view, tree, from_unit, from)
    local tvb = view.tvb
    if not from_unit then
        if from < tvb:len() then
            tree:add(f.extra, tvb(from))
        end
        return
    end
    if from < view.length then
        tree:add(f.unread, tvb(from, view.length - from))
    end
    if view.length < tvb:len() then
        tree:add(f.past_buffer, tvb(view.length))
    end
end

function pellar.dissector(tvb, pinfo, tree)
    local from_unit
    if pinfo.dst_port == UNIT_PORT then
        from_unit = false
    elseif pinfo.dst_port == LISTEN_PORT then
        from_unit = true
    else
        -- Not to either end of the conversation: neither side reads it.
        return 0
    end

    pinfo.cols.protocol = "PELLAR"
    local subtree = tree:add(pellar, tvb())
    local direction = from_unit and "from unit" or "to unit"
    subtree:append_text(", " .. direction)
    subtree:add(f.direction, direction):set_generated()
    local view = message_view(tvb, from_unit)

    if view.at(0) ~= OPEN_BRACE then
        subtree:add(f.kind, "dropped"):set_generated()
        if tvb:len() > 0 then
            subtree:add(f.open, tvb(0, 1)):add_proto_expert_info(e.dropped)
        else
            subtree:add_proto_expert_info(e.dropped)
        end
        subtree:add(f.dropped, true):set_generated()
        add_rest(view, subtree, true, 1)
        pinfo.cols.info = "dropped: byte 0 is not \"{\""
        return tvb:len()
    end

    local code = view.at(1)
    local item = ITEMS[code]
    local kind
    if from_unit then
        kind = code == DISCOVER and "discovery answer" or (item and "answer" or "unknown")
    elseif code == DISCOVER then
        kind = "discovery"
    elseif code >= QUERY_OFFSET and code < DISCOVER then
        kind = "query"
    else
        kind = item and "setting" or "unknown"
    end
    subtree:add(f.kind, kind):set_generated()
    subtree:append_text(", " .. CODE_NAMES[code])

    subtree:add(f.open, tvb(0, 1))
    local code_range = view.range(1, 1)
    local code_item = add_value(subtree, f.code, code_range, code)
    if not code_range then
        code_item:append_text(" (past the end: read as 0)")
    end
    if tvb:len() > 2 then
        subtree:add(f.close, tvb(2, 1)):append_text(" (never examined by the program)")
    end
    subtree:add(f.code_name, CODE_NAMES[code]):set_generated()

    local info = CODE_NAMES[code]
    local value, next_position
    if from_unit and code == DISCOVER then
        value, next_position = decode_name(view, subtree, f.unit_name, UNIT_NAME_LIMIT, false)
    elseif kind == "answer" or kind == "setting" then
        value, next_position = decode_item(view, subtree, item, from_unit)
    else
        next_position = HEAD_SIZE
    end
    if value then
        info = info .. " " .. kind .. ": " .. value
    elseif kind == "unknown" then
        info = info .. (from_unit and ", ignored by the program" or ", unknown to the program")
    end
    pinfo.cols.info = info

    add_rest(view, subtree, from_unit, math.max(next_position, HEAD_SIZE))
    return tvb:len()
end

local udp_port = DissectorTable.get("udp.port")
udp_port:add(LISTEN_PORT, pellar)
udp_port:add(UNIT_PORT, pellar)
