'use strict';

// A stand-in for the parts of Obsidian's `obsidian` module that the plugin uses, recording what
// the plugin registers and shows so that tests can drive and check it.

class Notice {
  constructor(message) {
    this.message = String(message);
    Notice.shown.push(this.message);
  }
}
Notice.shown = [];

class MarkdownView {
  // `mode` is 'source' (editing, live preview included) or 'preview' (reading view).
  // `pageSelection` is what is selected on the rendered page (the reading view's selection),
  // `outside` when that selection lies in another pane. `cache` is what the metadata cache
  // holds for the note's file.
  constructor({ text = '', selection = '', mode = 'source', pageSelection = '', outside = false, cache = null } = {}) {
    this.text = text;
    this.mode = mode;
    this.file = { path: 'Note.md' };
    this.cache = cache;
    this.editor = {
      getSelection: () => selection,
      getValue: () => text,
    };
    const anchorNode = { outside };
    const win = {
      getSelection: () => ({
        isCollapsed: pageSelection === '',
        rangeCount: pageSelection === '' ? 0 : 1,
        anchorNode,
        toString: () => pageSelection,
      }),
    };
    this.containerEl = { win, contains: (node) => !node.outside };
  }

  getViewData() {
    return this.text;
  }

  getMode() {
    return this.mode;
  }
}

class Plugin {
  constructor(app, manifest) {
    this.app = app;
    this.manifest = manifest;
    this.commands = [];
    this.ribbonIcons = [];
  }

  addCommand(command) {
    this.commands.push(command);
    return command;
  }

  addRibbonIcon(icon, title, callback) {
    const element = { icon, title, callback };
    this.ribbonIcons.push(element);
    return element;
  }
}

// An app whose active view is `view` (or none).
function createApp(view = null) {
  return {
    workspace: {
      getActiveViewOfType(type) {
        return view instanceof type ? view : null;
      },
    },
    metadataCache: {
      getFileCache(file) {
        return view && file === view.file ? view.cache : null;
      },
    },
  };
}

module.exports = { MarkdownView, Notice, Plugin, createApp };
