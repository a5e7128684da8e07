// planora's phone page: the schedule of the PC from its JSON interface
// (/api/...), refreshed while on screen. Every text that comes from the
// schedule goes into the page with textContent, never as markup.
"use strict";
(function () {
  // Every text of the page, Italian and English side by side.
  const TEXTS = {
    loading: ["Caricamento…", "Loading…"],
    logout: ["Disconnetti", "Log out"],
    pairTitle: ["Collega questo telefono", "Pair this phone"],
    pairHelp: [
      "Sul PC, nella pagina di planora-remote, scegli «Nuovo abbinamento»: inquadra il codice QR o scrivi qui il codice di 8 caratteri.",
      "On the PC, on planora-remote's page, choose “New pairing”: scan the QR code or type its 8-character code here."],
    pairHashHelp: ["Dai un nome a questo dispositivo e collegalo.", "Name this device and pair it."],
    code: ["Codice", "Code"],
    deviceName: ["Nome del dispositivo", "Device name"],
    defaultDevice: ["telefono", "phone"],
    pair: ["Collega", "Pair"],
    // Why a pairing refused this device without a look at its code (the answer's "why").
    wrongCodesFromHere: ["Troppi codici sbagliati da questo dispositivo: chiedi un nuovo abbinamento sul PC.",
      "Too many wrong codes from this device: ask for a new pairing on the PC."],
    wrongCodesInAll: [
      "L'abbinamento è stato chiuso dopo 100 codici sbagliati dalla rete: chiedi un nuovo abbinamento sul PC.",
      "The pairing was closed after 100 wrong codes from the network: ask for a new pairing on the PC."],
    devicesTitle: ["Telefoni abbinati", "Paired devices"],
    newPairing: ["Nuovo abbinamento", "New pairing"],
    scanHelp: ["Inquadra il codice QR con il telefono, oppure scrivi il codice sul telefono:",
      "Scan the QR code with the phone, or type the code on the phone:"],
    qrLabel: ["Codice QR dell'abbinamento", "The pairing's QR code"],
    expires: ["Valido fino alle {0}, una volta sola.", "Valid until {0}, once."],
    noDevices: ["Nessun dispositivo abbinato.", "No paired devices."],
    lastUse: ["ultimo uso {0}", "last used {0}"],
    revoke: ["Revoca", "Revoke"],
    revokeLabel: ["Revoca {0}", "Revoke {0}"],
    tonight: ["Stasera", "Tonight"],
    clock: ["Ora del PC", "PC clock"],
    next: ["Prossima registrazione", "Next recording"],
    wake: ["Prossimo risveglio", "Next wake"],
    none: ["nessuna", "none"],
    inTime: ["tra {0}", "in {0}"],
    notRunning: ["planora non è in esecuzione: si vede la schedula salvata e non si può cambiare nulla.",
      "planora is not running: this is the saved schedule, and nothing can be changed."],
    loadFailed: ["L'ultimo caricamento di planora non è riuscito: {0}", "planora's last load failed: {0}"],
    viewerMissing: ["Il programma di visione manca: {0}", "The viewer is missing: {0}"],
    launchFailed: ["Un avvio non è riuscito nelle ultime 24 ore: {0}", "A launch failed in the last 24 hours: {0}"],
    offline: ["Il PC non risponde: nuovo tentativo tra poco.", "The PC does not answer: trying again shortly."],
    today: ["Oggi", "Today"],
    slots: ["Slot", "Slots"],
    history: ["Cronologia", "History"],
    noHistory: ["Ancora nessuna riga.", "No lines yet."],
    failed: ["non riuscito", "failed"],
    record: ["Registrazione", "Recording"],
    shutdown: ["Spegnimento", "Shut-down"],
    run: ["Esegui file", "Run file"],
    once: ["una volta", "once"],
    daily: ["ogni giorno", "daily"],
    armedOn: ["armato", "armed"],
    armedOff: ["non armato", "not armed"],
    overlapsWith: ["sovrapposta: slot {0}", "overlaps slot {0}"],
    overlapsNext: ["Nelle prossime 24 ore si sovrappone allo slot {0}.", "Overlaps slot {0} in the next 24 hours."],
    slotN: ["Slot {0}", "Slot {0}"],
    armed: ["Armato", "Armed"],
    name: ["Nome", "Name"],
    file: ["File", "File"],
    start: ["Inizio", "Start"],
    stop: ["Fine", "Stop"],
    time: ["Ora", "Time"],
    filter: ["Filtra i canali", "Filter channels"],
    channel: ["Canale", "Channel"],
    save: ["Salva", "Save"],
    close: ["Chiudi", "Close"],
    saved: ["Salvato.", "Saved."],
    saving: ["Salvataggio…", "Saving…"],
  };
  const POLL_SECONDS = 10;

  // English when the browser puts English before Italian.
  const LANG = (() => {
    for (const tag of navigator.languages || [navigator.language || "it"]) {
      const base = tag.toLowerCase().slice(0, 2);
      if (base === "en") return 1;
      if (base === "it") return 0;
    }
    return 0;
  })();
  const t = (key, ...args) => TEXTS[key][LANG].replace(/\{(\d)\}/g, (_, i) => args[Number(i)]);
  const $ = (id) => document.getElementById(id);
  const el = (tag, cls, text) => {
    const node = document.createElement(tag);
    if (cls) node.className = cls;
    if (text !== undefined) node.textContent = text;
    return node;
  };

  let schedule = null; // the last answer of /api/schedule
  let clockBase = 0; // the PC's clock of that answer, in ms (as if UTC) ...
  let clockAt = 0; // ... and when it came, by performance.now()
  let pollDue = 0;
  let editing = null; // the slot open in the editor, as loaded
  let isOwner = false;

  // --- talking to the server -------------------------------------------

  // The session's token, in the browser's storage of this origin alone
  // (scheme, host and port): no other port or site can read it, and the
  // browser sends it nowhere by itself, as it would a cookie. The user's own
  // page keeps it for the tab (sessionStorage), a phone for good
  // (localStorage); the server says when a phone's is no longer good.
  const TOKEN = "planora-token";
  const stores = () => [window.sessionStorage, window.localStorage];
  function sessionToken() {
    try {
      for (const store of stores()) if (store.getItem(TOKEN)) return store.getItem(TOKEN);
    } catch (e) { /* storage refused: no session */ }
    return "";
  }
  function keepToken(login) {
    forgetToken();
    try {
      (login.owner ? window.sessionStorage : window.localStorage).setItem(TOKEN, login.token);
    } catch (e) { /* storage refused: this page's session ends with it */ }
  }
  function forgetToken() {
    try {
      for (const store of stores()) store.removeItem(TOKEN);
    } catch (e) { /* nothing kept */ }
  }

  async function api(method, path, body) {
    const init = { method, headers: {}, credentials: "omit" };
    const token = sessionToken();
    if (token) init.headers.Authorization = "Bearer " + token;
    if (method !== "GET") {
      init.headers["X-Planora"] = "1";
      init.headers["Content-Type"] = "application/json";
      init.body = JSON.stringify(body || {});
    }
    const response = await fetch(path, init);
    let json = null;
    try { json = await response.json(); } catch (e) { json = null; }
    if (response.status === 200 && path === "/api/session" && method === "POST" && json) keepToken(json);
    if (response.status === 401 && path !== "/api/session") {
      forgetToken();
      showPairing();
    }
    return { status: response.status, json };
  }

  // --- times -------------------------------------------------------------

  // "2026-12-14 21:29:05", the PC's local time, as ms counted as if UTC.
  function moment(text) {
    const m = /^(\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)/.exec(text || "");
    return m ? Date.UTC(+m[1], m[2] - 1, +m[3], +m[4], +m[5], +m[6]) : NaN;
  }
  const two = (n) => String(n).padStart(2, "0");
  const dayOf = (ms) => new Date(ms).toISOString().slice(0, 10);
  const timeOf = (ms) => new Date(ms).toISOString().slice(11, 19);
  const nowMs = () => clockBase + (performance.now() - clockAt);
  // A moment as the time, with its date when it is not today's.
  function when(text) {
    const ms = moment(text);
    if (isNaN(ms)) return "";
    return dayOf(ms) === dayOf(nowMs()) ? timeOf(ms) : dayOf(ms) + " " + timeOf(ms);
  }
  // "2 h 15 min", "5 min", "< 1 min": whole minutes, as a phone's glance needs.
  function span(ms) {
    const minutes = Math.max(0, Math.floor(ms / 60000));
    const h = Math.floor(minutes / 60);
    if (h > 0) return h + " h " + (minutes % 60) + " min";
    return minutes > 0 ? minutes + " min" : "< 1 min";
  }
  const secondsOf = (text) => {
    const m = /^(\d+):(\d+)(?::(\d+))?$/.exec(text || "");
    return m ? m[1] * 3600 + m[2] * 60 + (+m[3] || 0) : 0;
  };
  const fullTime = (text) => (/^\d\d:\d\d$/.test(text) ? text + ":00" : text);

  // --- the history ----------------------------------------------------------

  // A launch that did not start: the launch line's words after its quoted
  // file and parameter text say "failed".
  const FAILED = /^\S+ \S+ \S+ slot \d+ (?:start|stop|shut-down|run-file) "(?:[^"\\]|\\.)*"(?: "(?:[^"\\]|\\.)*")? failed/;
  // A recording lost all the same: a large gap's catch-up (a resume, the
  // clock set forward) left out a start whose stop fell in the gap too. A
  // shut-down or a run-file left out is no lost recording.
  const LEFT_OUT = /^\S+ \S+ \S+ gap of \d+ s(?: \([^)]*\))?: .*; not replayed: (?:.*, )?slot \d+ start and stop/;
  const isFailure = (line) => FAILED.test(line) || LEFT_OUT.test(line);

  function renderHistory(lines) {
    const list = $("history");
    list.replaceChildren();
    if (!lines.length) list.append(el("li", "muted", t("noHistory")));
    for (const line of lines.slice().reverse()) {
      const item = el("li", isFailure(line) ? "failed" : "");
      if (isFailure(line)) item.append(el("span", "tag", t("failed") + ":"));
      item.append(document.createTextNode(line));
      list.append(item);
    }
  }

  // --- the summary ------------------------------------------------------------

  function renderClock() {
    if (!schedule) return;
    $("clock").textContent = isNaN(clockBase) ? "" : timeOf(nowMs());
    const next = schedule.nextStart;
    const nextText = $("next");
    if (!next) {
      nextText.textContent = t("none");
    } else {
      const slot = (schedule.slots || [])[next.slot - 1] || {};
      const parts = [slot.name, slot.channel, when(next.at), t("inTime", span(moment(next.at) - nowMs()))];
      nextText.textContent = parts.filter((p) => p).join(" · ");
    }
    $("wake").textContent = schedule.nextWake ? when(schedule.nextWake) : t("none");
  }

  // The banners, redrawn only when they say something new: a screen
  // reader reads them out whenever they change.
  function renderBanners(s) {
    const banners = [];
    if (!s.running) banners.push([t("notRunning"), false]);
    if (s.loadFailed) banners.push([t("loadFailed", s.message || ""), true]);
    if (s.viewerMissing) banners.push([t("viewerMissing", s.viewerMissing), true]);
    const now = moment(s.clock);
    const recent = (s.history || []).filter((l) => isFailure(l) && now - moment(l) < 86400000);
    if (recent.length) banners.push([t("launchFailed", recent[recent.length - 1]), true]);
    const box = $("banners");
    const text = JSON.stringify(banners);
    if (box.dataset.shown === text && !box.querySelector(".offline")) return;
    box.dataset.shown = text;
    box.replaceChildren(...banners.map(([words, bad]) => el("p", bad ? "banner bad" : "banner", words)));
  }

  // --- the timeline and the slots ---------------------------------------------

  function overlapsOf(slot) {
    const others = [];
    for (const [a, b] of schedule.overlaps || []) {
      if (a === slot) others.push(b);
      if (b === slot) others.push(a);
    }
    return others;
  }

  function renderTimeline(s) {
    const track = $("track");
    track.replaceChildren();
    const lanes = [];
    const place = (slot, from, to, over) => {
      // The first lane free at `from`: overlapping bars stand one under another.
      let lane = lanes.findIndex((end) => end <= from);
      if (lane < 0) lane = lanes.push(0) - 1;
      lanes[lane] = to;
      const bar = el("div", over ? "seg overlap" : "seg", String(slot));
      bar.style.left = (from / 864) + "%";
      bar.style.width = ((to - from) / 864) + "%";
      bar.style.top = (0.15 + (lane % 3) * 1.4) + "rem";
      track.append(bar);
    };
    const recordings = s.slots.filter((x) => x.kind === "record" && x.armed)
      .map((x) => ({ slot: x.slot, from: secondsOf(x.start), to: secondsOf(x.stop) }));
    const pieces = [];
    for (const r of recordings) {
      // Past midnight: the evening's part and the morning's.
      if (r.to < r.from) {
        pieces.push({ slot: r.slot, from: r.from, to: 86400 }, { slot: r.slot, from: 0, to: r.to });
      } else pieces.push(r);
    }
    pieces.sort((a, b) => a.from - b.from);
    for (const p of pieces) place(p.slot, p.from, p.to, overlapsOf(p.slot).length > 0);
    for (const x of s.slots.filter((y) => y.kind !== "record" && y.armed)) {
      const mark = el("div", "action");
      mark.style.left = (secondsOf(x.start) / 864) + "%";
      track.append(mark);
    }
    const now = el("div", "mark");
    const clock = moment(s.clock);
    now.style.left = (((clock % 86400000) / 1000) / 864) + "%";
    track.append(now);
  }

  function slotTitle(x) {
    if (x.kind === "record") return x.name;
    if (x.kind === "run") return x.file;
    return t("shutdown");
  }

  function renderSlots(s) {
    const list = $("slots");
    list.replaceChildren();
    for (const x of s.slots) {
      const item = el("li", x.armed ? "armed" : "");
      const button = el("button");
      button.type = "button";
      button.dataset.slot = x.slot;
      button.append(el("span", "num", String(x.slot)), el("span", "title", slotTitle(x)),
        el("span", "state", x.armed ? t("armedOn") : t("armedOff")));
      const times = x.kind === "record" ? x.start + "–" + x.stop : x.start;
      const detail = [times, x.kind === "record" ? x.channel : t(x.kind), t(x.repeat)].filter((p) => p);
      const line = el("span", "detail", detail.join(" · "));
      const over = overlapsOf(x.slot);
      if (over.length) line.append(" ", el("span", "over", t("overlapsWith", over.join(", "))));
      button.append(line);
      button.addEventListener("click", () => openEditor(x.slot));
      item.append(button);
      list.append(item);
    }
  }

  // What the list and the history were last drawn from: a refresh that
  // brings nothing new leaves them (and the keyboard's focus) alone.
  let drawn = "";

  function render(s) {
    renderBanners(s);
    renderClock();
    renderTimeline(s);
    const now = JSON.stringify([s.slots, s.overlaps, s.history]);
    if (now === drawn) return;
    drawn = now;
    // A slot that had the focus keeps it in the new list.
    const focused = document.activeElement && document.activeElement.dataset.slot;
    renderSlots(s);
    renderHistory(s.history || []);
    if (focused) focusSlot(focused);
  }

  function focusSlot(slot) {
    const button = document.querySelector('#slots button[data-slot="' + Number(slot) + '"]');
    if (button) button.focus();
  }

  async function refresh() {
    pollDue = performance.now() + POLL_SECONDS * 1000;
    // With the tag of what it shows, the page gets the clock alone while
    // nothing else has changed.
    const since = schedule && schedule.tag ? "?since=" + encodeURIComponent(schedule.tag) : "";
    let answer;
    try {
      answer = await api("GET", "/api/schedule" + since);
    } catch (e) {
      renderOffline();
      return;
    }
    if (answer.status !== 200 || !answer.json) {
      if (answer.status !== 401) renderOffline();
      return;
    }
    if (schedule && answer.json.same === schedule.tag) {
      schedule.clock = answer.json.clock;
    } else {
      schedule = answer.json;
      schedule.slots = schedule.slots || [];
    }
    clockBase = moment(schedule.clock);
    clockAt = performance.now();
    showSchedule();
    render(schedule);
    if (editing) renderOverlapNote(editing.slot);
    // The first complete screen, for those who measure the page.
    if (!document.body.dataset.ready) {
      document.body.dataset.ready = "1";
      performance.mark("planora-ready");
    }
  }

  function renderOffline() {
    const box = $("banners");
    if (!box.querySelector(".offline")) box.prepend(el("p", "banner bad offline", t("offline")));
  }

  // Once a second: the clock; every POLL_SECONDS while the page is seen: the schedule.
  function tick() {
    if (document.visibilityState !== "visible") return;
    renderClock();
    if (performance.now() >= pollDue && !$("schedule").hidden) refresh();
  }

  // --- the editor -----------------------------------------------------------

  const FIELDS = ["name", "start", "stop", "channel"];

  function fillChannels(current, filter) {
    const select = $("ed-channel");
    const wanted = (filter || "").toLowerCase();
    const names = (schedule.channels || []).filter((c) => c.toLowerCase().includes(wanted) || c === current);
    if (!names.includes(current)) names.unshift(current);
    select.replaceChildren(...names.map((c) => {
      const option = el("option", "", c);
      option.value = c;
      return option;
    }));
    select.value = current;
  }

  function clearErrors() {
    for (const id of ["editor-error", "ed-name-error", "ed-start-error", "ed-stop-error", "ed-channel-error"]) {
      $(id).textContent = "";
    }
    for (const id of ["ed-name", "ed-start", "ed-stop", "ed-channel"]) $(id).removeAttribute("aria-invalid");
  }

  function renderOverlapNote(slot) {
    const over = overlapsOf(slot);
    $("ed-overlap").textContent = over.length ? t("overlapsNext", over.join(", ")) : "";
  }

  function loadEditor(x) {
    editing = x;
    const record = x.kind === "record";
    $("editor-title").textContent = t("slotN", x.slot);
    $("editor-kind").textContent = t(x.kind) + " · " + t(x.repeat);
    $("ed-armed").checked = !!x.armed;
    $("ed-name-field").hidden = !record;
    $("ed-stop-field").hidden = !record;
    $("ed-channel-field").hidden = !record;
    $("ed-file-field").hidden = x.kind !== "run";
    $("ed-file").textContent = x.file || "";
    $("ed-start-label").textContent = record ? t("start") : t("time");
    $("ed-start").value = x.start || "";
    if (record) {
      $("ed-name").value = x.name;
      $("ed-stop").value = x.stop;
      $("ed-filter").value = "";
      fillChannels(x.channel, "");
    }
    renderOverlapNote(x.slot);
  }

  function openEditor(slot) {
    const x = schedule.slots[slot - 1];
    if (!x) return;
    clearErrors();
    $("ed-status").textContent = "";
    loadEditor(x);
    $("editor").showModal();
  }

  // The fields that differ from the slot as loaded, and the armed switch:
  // the server applies them together or not at all.
  function changes() {
    const x = editing;
    const body = { armed: $("ed-armed").checked };
    if (x.kind === "record") {
      const now = { name: $("ed-name").value, start: $("ed-start").value, stop: $("ed-stop").value,
        channel: $("ed-channel").value };
      for (const f of FIELDS) {
        const was = f === "start" || f === "stop" ? fullTime(x[f]) : x[f];
        const is = f === "start" || f === "stop" ? fullTime(now[f]) : now[f];
        if (was !== is) body[f] = now[f];
      }
    } else if (fullTime($("ed-start").value) !== fullTime(x.start)) {
      body.time = $("ed-start").value;
    }
    return body;
  }

  // The field that a refusal names: a time by its text, a name or a channel
  // that holds what a file name may not by the field's name, the channel by
  // the list's message; otherwise the message stands above the fields.
  function faultField(message, body) {
    const quoted = /^'(.*)' is not a valid time/.exec(message);
    if (quoted) {
      for (const f of ["start", "stop", "time"]) if (f in body && body[f] === quoted[1]) return f === "time" ? "start" : f;
    }
    const named = /^'(name|channel)' (holds|is not UTF-8)/.exec(message);
    if (named && named[1] in body) return named[1];
    if (/channel list/.test(message) && "channel" in body) return "channel";
    return null;
  }

  async function save() {
    clearErrors();
    const body = changes();
    $("ed-status").textContent = t("saving");
    let answer;
    try {
      answer = await api("PUT", "/api/slots/" + editing.slot, body);
    } catch (e) {
      $("ed-status").textContent = "";
      $("editor-error").textContent = t("offline");
      return;
    }
    $("ed-status").textContent = "";
    if (answer.status === 200 && answer.json) {
      schedule.slots[editing.slot - 1] = answer.json;
      loadEditor(answer.json);
      $("ed-status").textContent = t("saved");
      refresh();
      return;
    }
    const message = (answer.json && answer.json.error) || String(answer.status);
    const field = faultField(message, body);
    if (field) {
      $("ed-" + field + "-error").textContent = message;
      $("ed-" + field).setAttribute("aria-invalid", "true");
      $("ed-" + field).focus();
    } else {
      $("editor-error").textContent = message;
    }
    // A save that failed on the PC: the slot as it now stands there.
    if (answer.json && answer.json.slot) loadEditor(answer.json.slot);
  }

  // --- pairing and the owner's page ---------------------------------------------

  let pairSecret = "";

  function showPairing() {
    schedule = null;
    drawn = "";
    $("loading").hidden = true;
    $("schedule").hidden = true;
    $("logout").hidden = true;
    if ($("editor").open) $("editor").close();
    $("pairing").hidden = false;
    $("code-field").hidden = !!pairSecret;
    $("pair-help").textContent = pairSecret ? t("pairHashHelp") : t("pairHelp");
  }

  function showSchedule() {
    $("loading").hidden = true;
    $("pairing").hidden = true;
    $("schedule").hidden = false;
    $("logout").hidden = false;
  }

  async function pair(event) {
    event.preventDefault();
    $("pair-error").textContent = "";
    const secret = pairSecret || $("pair-code").value.trim().toUpperCase();
    let answer;
    try {
      answer = await api("POST", "/api/session", { secret, device: $("pair-device").value.trim() });
    } catch (e) {
      $("pair-error").textContent = t("offline");
      return;
    }
    if (answer.status !== 200) {
      const why = answer.json && answer.json.why;
      $("pair-error").textContent = why && Object.hasOwn(TEXTS, why) ? t(why) : (answer.json && answer.json.error) || String(answer.status);
      pairSecret = "";
      $("code-field").hidden = false;
      return;
    }
    pairSecret = "";
    start();
  }

  async function loadDevices() {
    const answer = await api("GET", "/api/devices");
    isOwner = answer.status === 200;
    $("owner").hidden = !isOwner;
    if (!isOwner) return;
    const list = $("devices");
    list.replaceChildren();
    if (!answer.json.length) list.append(el("li", "muted", t("noDevices")));
    for (const d of answer.json) {
      const item = el("li");
      const who = el("span", "");
      who.append(el("span", "who", d.name),
        el("span", "when", t("lastUse", new Date(d.lastUse).toLocaleString(LANG ? "en-GB" : "it-IT"))));
      const revoke = el("button", "", t("revoke"));
      revoke.type = "button";
      revoke.setAttribute("aria-label", t("revokeLabel", d.name));
      revoke.addEventListener("click", async () => {
        await api("DELETE", "/api/devices/" + d.id);
        loadDevices();
      });
      item.append(who, revoke);
      list.append(item);
    }
  }

  async function newPairing() {
    const answer = await api("POST", "/api/pairing");
    if (answer.status !== 200) return;
    const ticket = answer.json;
    // Our own server's drawing of the code, parsed as SVG (no markup from the schedule).
    const svg = new DOMParser().parseFromString(ticket.svg, "image/svg+xml").documentElement;
    svg.setAttribute("aria-hidden", "true");
    $("qr").replaceChildren(document.importNode(svg, true));
    $("qr").setAttribute("aria-label", t("qrLabel"));
    $("qr").dataset.url = ticket.url;
    $("ticket-code").textContent = ticket.code;
    $("ticket-expires").textContent = t("expires", new Date(ticket.expires).toLocaleTimeString(LANG ? "en-GB" : "it-IT"));
    $("ticket").hidden = false;
    loadDevices();
  }

  async function logout() {
    await api("DELETE", "/api/session");
    forgetToken();
    showPairing();
  }

  // --- start --------------------------------------------------------------

  async function start() {
    await refresh();
    if (schedule) loadDevices();
  }

  function init() {
    document.documentElement.lang = LANG ? "en" : "it";
    document.title = "planora";
    for (const node of document.querySelectorAll("[data-t]")) node.textContent = t(node.dataset.t);
    $("pair-device").value = t("defaultDevice");
    $("pair-form").addEventListener("submit", pair);
    $("logout").addEventListener("click", logout);
    $("new-pairing").addEventListener("click", newPairing);
    $("ed-save").addEventListener("click", save);
    $("ed-close").addEventListener("click", () => $("editor").close());
    $("editor").addEventListener("close", () => {
      // Back to the slot's own line, which a refresh may have drawn anew.
      if (editing) focusSlot(editing.slot);
      editing = null;
    });
    $("ed-filter").addEventListener("input", () => fillChannels($("ed-channel").value, $("ed-filter").value));
    document.addEventListener("visibilitychange", tick);
    // A secret in the address (the QR code's, or the user's own line) is
    // taken out of it at once, so that it stays in no history or bookmark.
    const secret = location.hash.slice(1);
    if (secret) history.replaceState(null, "", location.pathname);
    if (secret && location.pathname === "/pair") {
      pairSecret = secret;
      showPairing();
    } else if (secret) {
      api("POST", "/api/session", { secret, device: "" }).then(start, start);
    } else {
      start();
    }
    setInterval(tick, 1000);
  }

  init();
})();
