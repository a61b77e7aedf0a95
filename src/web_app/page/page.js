// The page is the program's window. It builds the main window, its menu bar
// and the Info dialog from the design the module exports, shows what the
// program asks it to (texts, shown controls, check marks, boxes) and hands
// every event to the program. It decides nothing itself.
"use strict";

var Module = (() => {
  const MessageButtons = [["OK"], ["OK", "Abbrechen"], ["Ja", "Nein"]];
  // The answer of each button, as the program numbers them (MessageResult).
  const MessageResults = { OK: 0, Abbrechen: 1, Ja: 2, Nein: 3 };
  const ErrorIcon = 3;
  const WarningIcon = 2;
  const InformationIcon = 1;
  const QuestionIcon = 4;

  let design = null;
  let windowElement = null;
  let menuBar = null;
  const controls = []; // by the design's index (MainControl)
  const menuItems = new Map(); // by command (MenuCommand)
  let serial = 0;
  const newId = (stem) => `${stem}-${++serial}`;

  // Program events wait while the module is held in a Beep, as a desktop's
  // blocked thread leaves its messages queued; they then come in order.
  const events = {
    held: false,
    queue: [],
    post(event) {
      if (this.held || this.queue.length > 0)
        this.queue.push(event);
      else
        event();
    },
    setHeld(held) {
      this.held = held;
      if (!held)
        setTimeout(() => this.drain(), 0);
    },
    drain() {
      while (!this.held && this.queue.length > 0)
        this.queue.shift()();
    },
  };

  function element(tag, attributes = {}, children = []) {
    const node = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes)) {
      if (value === undefined || value === null || value === false)
        continue;
      if (name === "className")
        node.className = value;
      else if (name === "text")
        node.textContent = value;
      else
        node.setAttribute(name, value === true ? "" : value);
    }
    for (const child of children)
      node.append(child);
    return node;
  }

  function fontStyle(font) {
    return `font-size:${font.pixelHeight}px;font-weight:${font.bold ? "bold" : "normal"}`;
  }

  // A caption's "&" marks its access key: the letter after it is underlined.
  function captionParts(caption) {
    const at = caption.search(/&[^&]/);
    if (at < 0)
      return { text: caption.replace(/&&/g, "&"), nodes: [caption.replace(/&&/g, "&")], key: null };
    const before = caption.slice(0, at);
    const key = caption[at + 1];
    const after = caption.slice(at + 2);
    return { text: before + key + after, nodes: [before, element("u", { text: key }), after], key };
  }

  // Characters, not UTF-16 units: an entry's limit counts what the user sees.
  function limitEntry(input, control) {
    const oldValue = input.value;
    let chars = Array.from(oldValue);
    let cursor = Array.from(oldValue.slice(0, input.selectionStart ?? oldValue.length)).length;
    if (control.maxCharacters > 0 && chars.length > control.maxCharacters) {
      // What was typed or pasted ends at the cursor: its tail goes first.
      let excess = chars.length - control.maxCharacters;
      const drop = Math.min(excess, cursor);
      chars.splice(cursor - drop, drop);
      cursor -= drop;
      excess -= drop;
      if (excess > 0)
        chars = chars.slice(0, control.maxCharacters);
    }
    if (control.upperCase) {
      // One character for one: a capital that needs two (ß) is not made.
      chars = chars.map((c) => {
        const upper = c.toUpperCase();
        return Array.from(upper).length === 1 ? upper : c;
      });
    }
    const value = chars.join("");
    if (value !== oldValue) {
      input.value = value;
      const at = chars.slice(0, cursor).join("").length;
      input.setSelectionRange(at, at);
    }
  }

  function buildControl(control, index, form, labelFor) {
    const style = `left:${control.left}px;top:${control.top}px;${fontStyle(control.font)}` +
      (control.width > 0 ? `;width:${control.width}px;height:${control.height}px` : "");
    const common = { id: `${form.objectName}-${control.objectName}`, "data-name": control.objectName,
      style, hidden: control.hidden, title: control.hint || undefined };
    switch (control.kind) {
    case "entry": {
      const input = element("input", { ...common, type: "text", className: "entry",
        autocomplete: "off", autocapitalize: control.upperCase ? "characters" : "off",
        spellcheck: "false" });
      input.value = control.text;
      input.addEventListener("input", () => limitEntry(input, control));
      return input;
    }
    case "button":
    case "closeButton": {
      const caption = captionParts(control.text);
      const button = element("button", { ...common, type: "button", className: "button" });
      if (control.kind === "closeButton")
        button.append(closePicture());
      button.append(element("span", {}, caption.nodes));
      button.dataset.accessKey = caption.key ? caption.key.toLowerCase() : "";
      return button;
    }
    default: {
      const target = labelFor.get(index);
      const label = element(target !== undefined ? "label" : "span",
        { ...common, className: control.wordWrap ? "label wrap" : "label", text: control.text });
      if (target !== undefined)
        label.htmlFor = target;
      return label;
    }
    }
  }

  // The toolkit's close picture: a door standing open.
  function closePicture() {
    const svg = document.createElementNS("http://www.w3.org/2000/svg", "svg");
    svg.setAttribute("viewBox", "0 0 16 16");
    svg.setAttribute("aria-hidden", "true");
    svg.setAttribute("class", "close-picture");
    svg.innerHTML = '<path d="M3 1h8v14H3z" fill="#808000" stroke="#000"/>' +
      '<path d="M3 1l6 2v13l-6-1z" fill="#ffff00" stroke="#000"/><circle cx="7.5" cy="9" r="0.9"/>';
    return svg;
  }

  // The controls of a form in its client area. Those that take the focus
  // follow one another in their tab order; the rest keep the design's order.
  function buildClientArea(form, extras = {}) {
    const client = element("div", { className: "client",
      style: `width:${form.clientWidth}px;height:${form.clientHeight}px;${fontStyle(form.font)}` });
    const built = form.controls.map((control, index) => buildControl(control, index, form, extras.labelFor || new Map()));
    const order = form.controls.map((control, index) => index)
      .sort((a, b) => {
        const ta = form.controls[a].tabPosition, tb = form.controls[b].tabPosition;
        if ((ta < 0) !== (tb < 0))
          return ta < 0 ? -1 : 1;
        return ta < 0 ? a - b : ta - tb;
      });
    for (const index of order)
      client.append(built[index]);
    return { client, built };
  }

  function buildMainWindow() {
    const form = design.mainWindow;
    document.title = form.caption;
    const labelFor = new Map();
    for (const described of design.describedEntries)
      labelFor.set(described.label, `${form.objectName}-${form.controls[described.entry].objectName}`);
    const { client, built } = buildClientArea(form, { labelFor });
    built.forEach((node, index) => { controls[index] = node; });
    for (const described of design.describedEntries) {
      const entry = built[described.entry];
      entry.setAttribute("aria-labelledby", built[described.label].id);
      entry.setAttribute("aria-describedby", built[described.note].id);
    }
    for (const [index, node] of built.entries()) {
      if (node.tagName === "BUTTON")
        node.addEventListener("click", () => events.post(() => Module._tonkel_button_pressed(index)));
    }
    menuBar = buildMenuBar();
    windowElement = element("main", { className: "window", id: form.objectName, "aria-label": form.caption },
      [menuBar, client]);
    windowElement.style.setProperty("--client-width", `${form.clientWidth}px`);
    document.body.append(windowElement);
    fitToScreen();
    window.addEventListener("resize", fitToScreen);
  }

  // On a narrow screen the window is the same layout, scaled to its width
  // (the client area's and the frame's two pixels; read from the design, so
  // that nothing waits for a layout).
  function fitToScreen() {
    const width = design.mainWindow.clientWidth + 2;
    const narrow = window.matchMedia("(max-width: 600px)").matches;
    const scale = narrow ? Math.max(1, window.innerWidth / width) : 1;
    document.documentElement.style.setProperty("--scale", scale);
    document.documentElement.classList.toggle("scaled", scale > 1);
  }

  function focusables(root) {
    return Array.from(root.querySelectorAll("button, input"))
      .filter((node) => !node.hidden && !node.closest("[hidden]") && node.tabIndex >= 0 && !node.disabled);
  }

  // The menu bar works as a desktop's: F10 or Alt enters it, the arrow keys
  // move, Enter or Space chooses, Escape leaves. It is not on the Tab order.
  function buildMenuBar() {
    const bar = element("div", { role: "menubar", className: "menubar", "aria-label": design.mainWindow.caption,
      "data-name": design.menuBar.objectName });
    const tops = [];
    for (const menu of design.menuBar.menus) {
      const popupId = newId("menu");
      const top = element("button", { type: "button", role: "menuitem", className: "menu-title",
        "aria-haspopup": "menu", "aria-expanded": "false", "aria-controls": popupId, tabindex: "-1",
        "data-name": menu.objectName, text: menu.caption });
      const popup = element("div", { role: "menu", id: popupId, className: "menu", hidden: true,
        "aria-label": menu.caption });
      for (const item of menu.items) {
        const node = element("div", { role: item.radio ? "menuitemradio" : "menuitem", className: "menu-item",
          tabindex: "-1", "data-name": item.objectName, "data-command": item.command },
          [element("span", { className: "check", "aria-hidden": "true" }), element("span", { text: item.caption })]);
        if (item.radio)
          node.setAttribute("aria-checked", "false");
        node.addEventListener("click", () => choose(item.command));
        node.addEventListener("mousedown", (event) => event.preventDefault());
        node.addEventListener("mouseenter", () => node.focus());
        popup.append(node);
        menuItems.set(item.command, node);
      }
      const holder = element("div", { className: "menu-holder", role: "none" }, [top, popup]);
      // A click on the bar leaves the focus where it was, as on a desktop,
      // so that it can go back there.
      top.addEventListener("mousedown", (event) => event.preventDefault());
      top.addEventListener("click", () => (popup.hidden ? openMenu(tops.indexOf(top), false) : closeMenus(true)));
      top.addEventListener("mouseenter", () => {
        if (tops.some((other) => other.getAttribute("aria-expanded") === "true") && popup.hidden)
          openMenu(tops.indexOf(top), false);
      });
      tops.push(top);
      bar.append(holder);
    }
    bar.tops = tops;
    bar.returnFocus = null;

    function popupOf(top) {
      return document.getElementById(top.getAttribute("aria-controls"));
    }
    function openMenu(index, focusFirst) {
      closeMenus(false);
      const top = tops[(index + tops.length) % tops.length];
      if (!bar.returnFocus)
        bar.returnFocus = document.activeElement;
      top.setAttribute("aria-expanded", "true");
      const popup = popupOf(top);
      popup.hidden = false;
      // A menu that would run off the screen's edge opens to the left.
      popup.classList.remove("align-end");
      if (popup.getBoundingClientRect().right > document.documentElement.clientWidth)
        popup.classList.add("align-end");
      const items = Array.from(popup.children);
      (focusFirst && items.length ? items[0] : top).focus();
    }
    function closeMenus(restoreFocus) {
      for (const top of tops) {
        top.setAttribute("aria-expanded", "false");
        popupOf(top).hidden = true;
      }
      if (restoreFocus) {
        const back = bar.returnFocus;
        bar.returnFocus = null;
        if (back && back.isConnected && back !== document.body)
          back.focus();
      }
    }
    function choose(command) {
      closeMenus(true);
      events.post(() => Module._tonkel_menu_chosen(command));
    }
    bar.enter = () => {
      bar.returnFocus = document.activeElement;
      tops[0].focus();
    };
    bar.close = closeMenus;
    bar.addEventListener("keydown", (event) => {
      const top = tops.find((node) => node === event.target || popupOf(node).contains(event.target));
      if (!top)
        return;
      const index = tops.indexOf(top);
      const open = top.getAttribute("aria-expanded") === "true";
      const items = Array.from(popupOf(top).children);
      const at = items.indexOf(event.target);
      switch (event.key) {
      case "ArrowRight":
      case "ArrowLeft": {
        const next = index + (event.key === "ArrowRight" ? 1 : -1);
        if (open)
          openMenu(next, true);
        else
          tops[(next + tops.length) % tops.length].focus();
        break;
      }
      case "ArrowDown":
      case "ArrowUp":
        if (!open || at < 0)
          openMenu(index, true);
        else
          items[(at + (event.key === "ArrowDown" ? 1 : items.length - 1)) % items.length].focus();
        break;
      case "Enter":
      case " ":
        if (at >= 0)
          choose(Number(items[at].dataset.command));
        else
          openMenu(index, true);
        break;
      case "Escape":
        if (open && at >= 0) {
          closeMenus(false);
          top.focus();
        } else {
          closeMenus(true);
        }
        break;
      case "Tab":
        closeMenus(true);
        break;
      default:
        return;
      }
      event.preventDefault();
    });
    document.addEventListener("pointerdown", (event) => {
      if (!bar.contains(event.target))
        closeMenus(false);
    });
    bar.addEventListener("focusout", (event) => {
      if (!bar.contains(event.relatedTarget))
        closeMenus(false);
    });
    return bar;
  }

  document.addEventListener("keydown", (event) => {
    if (!menuBar || openDialogs.length > 0 || menuBar.contains(document.activeElement))
      return;
    if (event.key === "F10" && !event.shiftKey) {
      event.preventDefault();
      menuBar.enter();
    }
  });
  document.addEventListener("keyup", (event) => {
    if (!menuBar || openDialogs.length > 0 || event.key !== "Alt" || menuBar.contains(document.activeElement))
      return;
    event.preventDefault();
    menuBar.enter();
  });

  // The boxes and the Info dialog are modal: while one is open the window
  // takes no input, and the focus stays in the dialog.
  const openDialogs = [];

  function showModal(dialog, focus) {
    const returnFocus = document.activeElement;
    const overlay = element("div", { className: "overlay" }, [dialog]);
    windowElement.inert = true;
    openDialogs.push(overlay);
    document.body.append(overlay);
    fitDialog(dialog);
    (focus || focusables(dialog)[0] || dialog).focus();
    dialog.addEventListener("keydown", (event) => {
      if (event.key === "Tab") {
        const all = focusables(dialog);
        if (all.length > 0) {
          const at = all.indexOf(document.activeElement);
          all[(at + (event.shiftKey ? all.length - 1 : 1)) % all.length].focus();
        }
        event.preventDefault();
      } else if (event.altKey && event.key.length === 1) {
        const button = focusables(dialog).find((node) => node.dataset.accessKey === event.key.toLowerCase());
        if (button) {
          event.preventDefault();
          button.click();
        }
      }
    });
    return () => {
      overlay.remove();
      openDialogs.splice(openDialogs.indexOf(overlay), 1);
      if (openDialogs.length === 0) {
        windowElement.inert = false;
        if (returnFocus && returnFocus.isConnected && !returnFocus.hidden)
          returnFocus.focus();
      }
    };
  }

  function fitDialog(dialog) {
    const scale = Number(getComputedStyle(document.documentElement).getPropertyValue("--scale")) || 1;
    dialog.style.zoom = scale;
  }

  function titleBar(caption, titleId, onClose) {
    const bar = element("div", { className: "title-bar" }, [element("span", { id: titleId, text: caption })]);
    if (onClose) {
      const close = element("button", { type: "button", className: "title-close", tabindex: "-1",
        "aria-label": "Schließen", text: "×" });
      close.addEventListener("click", onClose);
      bar.append(close);
    }
    return bar;
  }

  function iconFor(icon) {
    const marks = { [ErrorIcon]: ["error", "×"], [WarningIcon]: ["warning", "!"],
      [InformationIcon]: ["information", "i"], [QuestionIcon]: ["question", "?"] };
    const mark = marks[icon];
    return mark ? element("span", { className: `box-icon ${mark[0]}`, "aria-hidden": "true", text: mark[1] }) : null;
  }

  const page = {
    text(index) {
      const node = controls[index];
      return node.tagName === "INPUT" ? node.value : node.textContent;
    },
    setText(index, text) {
      const node = controls[index];
      if (node.tagName === "INPUT")
        node.value = text;
      else
        node.textContent = text;
    },
    setShown(index, shown) {
      controls[index].hidden = !shown;
    },
    setChecked(command, checked) {
      const node = menuItems.get(command);
      if (node && node.getAttribute("role") === "menuitemradio")
        node.setAttribute("aria-checked", checked ? "true" : "false");
    },
    setHeld(held) {
      // The window is busy while a Beep holds the program.
      windowElement.setAttribute("aria-busy", held ? "true" : "false");
      events.setHeld(held);
    },
    post(event) {
      events.post(event);
    },
    showBox(text, title, buttons, icon) {
      return new Promise((resolve) => {
        const titleId = newId("box-title");
        const textId = newId("box-text");
        const lines = text.replace(/\r\n?/g, "\n").split("\n");
        const message = element("div", { id: textId, className: "box-text" });
        lines.forEach((line, at) => {
          if (at > 0)
            message.append(element("br"));
          message.append(line);
        });
        const row = element("div", { className: "box-buttons" });
        let close = null;
        const answer = (result) => {
          close();
          resolve(result);
        };
        const captions = MessageButtons[buttons] || MessageButtons[0];
        for (const caption of captions) {
          const button = element("button", { type: "button", className: "button box-button", text: caption });
          button.addEventListener("click", () => answer(MessageResults[caption]));
          row.append(button);
        }
        const iconNode = iconFor(icon);
        const body = element("div", { className: "box-body" }, iconNode ? [iconNode, message] : [message]);
        const cancel = captions.includes("Abbrechen") ? MessageResults.Abbrechen
          : captions.length === 1 ? MessageResults[captions[0]] : null;
        const box = element("div", { role: "alertdialog", "aria-modal": "true", "aria-labelledby": titleId,
          "aria-describedby": textId, className: "dialog box" },
        [titleBar(title, titleId, cancel === null ? null : () => answer(cancel)), body, row]);
        box.addEventListener("keydown", (event) => {
          if (event.key === "Escape" && cancel !== null) {
            event.preventDefault();
            answer(cancel);
          }
        });
        close = showModal(box, row.firstChild);
      });
    },
    showInfo() {
      return new Promise((resolve) => {
        const form = design.infoDialog;
        const titleId = newId("info-title");
        let close = null;
        const done = () => {
          close();
          resolve();
        };
        const { client, built } = buildClientArea(form);
        for (const node of built) {
          if (node.tagName === "BUTTON")
            node.addEventListener("click", done);
        }
        const dialog = element("div", { role: "dialog", "aria-modal": "true", "aria-labelledby": titleId,
          className: "dialog info", id: form.objectName }, [titleBar(form.caption, titleId, done), client]);
        close = showModal(dialog, focusables(client)[0]);
      });
    },
    quit() {
      for (const overlay of openDialogs)
        overlay.remove();
      windowElement.remove();
      document.title = "";
      document.documentElement.dataset.state = "ended";
      window.close();
    },
  };

  function firstFocus() {
    const order = focusables(windowElement.querySelector(".client"));
    if (order.length > 0)
      order[0].focus();
  }

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("service-worker.js").catch(() => {});
    });
  }

  return {
    tonkelPage: page,
    onRuntimeInitialized() {
      design = JSON.parse(Module.UTF8ToString(Module._tonkel_design()));
      buildMainWindow();
    },
    postRun: [() => {
      firstFocus();
      document.documentElement.dataset.state = "ready";
      performance.mark("tonkel-ready");
    }],
  };
})();
