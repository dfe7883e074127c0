import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import PelagrinWidgetLibrary 1.0

// The survey form: the conditions of the observations. Its values live in `form`
// (a survey form of the core) and stay from one observation to the next.
GridLayout {
    id: view

    property var form
    property var lists: entryConfiguration
    property var flags: entryConfiguration.optionalFieldsJson
    readonly property bool isEditing: form.isEditing
    property int fontSize: 12
    property int lpad: 10
    property int labelWidth: fontSize * 9 + 1
    readonly property int dropDownWidth: fontSize * 9
    readonly property int dropDownHeight: fontSize * 2.9

    property alias transectInput: transectInput
    property alias txWidthInput: txWidthInput
    property alias onOffTransectInput: onOffTransectInput
    property alias portObserverInput: portObserverInput
    property alias starboardObserverInput: starboardObserverInput
    property alias portConditionInput: portConditionInput
    property alias starboardConditionInput: starboardConditionInput
    property alias beaufortInput: beaufortInput
    property alias weatherInput: weatherInput
    property alias cloudCoverInput: cloudCoverInput
    property alias fogConcInput: fogConcInput
    property alias iceTypeInput: iceTypeInput
    property alias iceConcInput: iceConcInput
    property alias tripIdInput: tripIdInput
    property alias vesselInput: vesselInput

    function shown(key) { return flags !== undefined && flags[key] === true }
    function indexIn(list, text) { return list.revision >= 0 ? list.find(text) : -1 }
    function help(key) { return (lists.helpFieldsJson[key] || "") }

    columns: 2
    columnSpacing: dropDownHeight
    rowSpacing: 4

    FormHeading { text: "Survey Fields"; fontSize: view.fontSize }

    // 1: transect and width
    FieldLabel {
        text: "Transect|Tx Width"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("transect") || view.shown("tx_width")
        PelagrinTooltip { text: view.help("transect") + " " + view.help("tx_width") }
    }
    Row {
        spacing: 4
        visible: view.shown("transect") || view.shown("tx_width")
        OptionalSlot {
            shown: view.shown("transect"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: transectInput
                objectName: "transectInput"
                validator: RegularExpressionValidator { regularExpression: /[A-Za-z0-9]+/ }
                text: view.form.transect
                onTextEdited: view.form.transect = text
            }
        }
        OptionalSlot {
            shown: view.shown("tx_width"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: txWidthInput
                fieldWidth: 50
                validator: RegularExpressionValidator { regularExpression: /\d+/ }
                text: view.form.txWidth
                onTextEdited: view.form.txWidth = text
            }
        }
    }

    // 2: on or off transect
    FieldLabel { text: "ON/OFF TX"; labelWidth: view.labelWidth; lpad: view.lpad; visible: view.shown("on_off_transect") }
    MyComboBox {
        id: onOffTransectInput
        objectName: "onOffTransectInput"
        visible: view.shown("on_off_transect")
        Layout.preferredWidth: view.dropDownWidth
        Layout.preferredHeight: view.dropDownHeight
        model: view.lists.onOffTransectList
        currentIndex: view.indexIn(view.lists.onOffTransectList, view.form.onOffTransect)
        onActivated: index => view.form.onOffTransect = textAt(index)
        PelagrinTooltip { field: "on_off_transect" }
    }

    // 3: observers
    FieldLabel {
        text: "Observer(p/s)"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("port_observer") || view.shown("starboard_observer")
        PelagrinTooltip { field: "port_observer" }
    }
    Row {
        spacing: 4
        visible: view.shown("port_observer") || view.shown("starboard_observer")
        OptionalSlot {
            shown: view.shown("port_observer"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: portObserverInput
                objectName: "portObserverInput"
                validator: RegularExpressionValidator { regularExpression: /[^,]+/ }
                text: view.form.portObserver
                onTextEdited: view.form.portObserver = text
                PelagrinTooltip { field: "port_observer" }
            }
        }
        OptionalSlot {
            shown: view.shown("starboard_observer"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: starboardObserverInput
                validator: RegularExpressionValidator { regularExpression: /[^,]+/ }
                text: view.form.starboardObserver
                onTextEdited: view.form.starboardObserver = text
                PelagrinTooltip { field: "starboard_observer" }
            }
        }
    }

    // 4: conditions
    FieldLabel {
        text: "Condition(p/s)"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("port_condition") || view.shown("starboard_condition")
    }
    Row {
        spacing: 6
        visible: view.shown("port_condition") || view.shown("starboard_condition")
        OptionalSlot {
            shown: view.shown("port_condition"); placeholderWidth: view.labelWidth
            MyComboBox {
                id: portConditionInput
                width: view.dropDownWidth / 1.5; height: view.dropDownHeight
                model: view.lists.conditionList
                currentIndex: view.indexIn(view.lists.conditionList, view.form.portCondition)
                onActivated: index => view.form.portCondition = textAt(index)
                PelagrinTooltip { field: "port_condition" }
            }
        }
        OptionalSlot {
            shown: view.shown("starboard_condition"); placeholderWidth: view.labelWidth
            MyComboBox {
                id: starboardConditionInput
                width: view.dropDownWidth / 1.5; height: view.dropDownHeight
                model: view.lists.conditionList
                currentIndex: view.indexIn(view.lists.conditionList, view.form.starboardCondition)
                onActivated: index => view.form.starboardCondition = textAt(index)
                PelagrinTooltip { field: "starboard_condition" }
            }
        }
    }

    // 5: Beaufort and weather
    FieldLabel {
        text: "Beaufort|Weather"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("beaufort") || view.shown("weather")
    }
    Row {
        spacing: 6
        visible: view.shown("beaufort") || view.shown("weather")
        OptionalSlot {
            shown: view.shown("beaufort"); placeholderWidth: 50
            MyComboBox {
                id: beaufortInput
                objectName: "beaufortInput"
                width: 50; height: view.dropDownHeight
                model: view.lists.beaufortList
                currentIndex: view.indexIn(view.lists.beaufortList, view.form.beaufort)
                onActivated: index => view.form.beaufort = textAt(index)
                PelagrinTooltip { field: "beaufort" }
            }
        }
        OptionalSlot {
            shown: view.shown("weather"); placeholderWidth: 120
            MyComboBox {
                id: weatherInput
                width: 120; height: view.dropDownHeight
                model: view.lists.weatherList
                currentIndex: view.indexIn(view.lists.weatherList, view.form.weather)
                onActivated: index => view.form.weather = textAt(index)
                PelagrinTooltip { field: "weather" }
            }
        }
    }

    // 6: cloud cover and fog
    FieldLabel {
        text: "Cloud Cover|Fog Conc"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("cloud_cover") || view.shown("fog_conc")
    }
    Row {
        spacing: 4
        visible: view.shown("cloud_cover") || view.shown("fog_conc")
        OptionalSlot {
            shown: view.shown("cloud_cover"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: cloudCoverInput
                validator: IntValidator { bottom: 1; top: 100 }
                text: view.form.cloudCover
                onTextEdited: view.form.cloudCover = text
                PelagrinTooltip { field: "cloud_cover" }
            }
        }
        OptionalSlot {
            shown: view.shown("fog_conc"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: fogConcInput
                validator: IntValidator { bottom: 1; top: 100 }
                text: view.form.fogConc
                onTextEdited: view.form.fogConc = text
                PelagrinTooltip { field: "fog_conc" }
            }
        }
    }

    // 7: ice
    FieldLabel {
        text: "Ice Type|Ice Conc"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("ice_type") || view.shown("ice_conc")
    }
    Row {
        spacing: 4
        visible: view.shown("ice_type") || view.shown("ice_conc")
        OptionalSlot {
            shown: view.shown("ice_type"); placeholderWidth: view.labelWidth
            MyComboBox {
                id: iceTypeInput
                width: view.dropDownWidth; height: view.dropDownHeight
                model: view.lists.iceTypeList
                currentIndex: view.indexIn(view.lists.iceTypeList, view.form.iceType)
                onActivated: index => view.form.iceType = textAt(index)
                PelagrinTooltip { field: "ice_type" }
            }
        }
        OptionalSlot {
            shown: view.shown("ice_conc"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: iceConcInput
                validator: IntValidator { bottom: 1; top: 100 }
                text: view.form.iceConc
                onTextEdited: view.form.iceConc = text
                PelagrinTooltip { field: "ice_conc" }
            }
        }
    }

    // 8: trip and vessel
    FieldLabel {
        text: "Trip ID|Vessel"; labelWidth: view.labelWidth; lpad: view.lpad
        visible: view.shown("trip_id") || view.shown("vessel")
    }
    Row {
        spacing: 4
        visible: view.shown("trip_id") || view.shown("vessel")
        OptionalSlot {
            shown: view.shown("trip_id"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: tripIdInput
                validator: RegularExpressionValidator { regularExpression: /[^,]+/ }
                text: view.form.tripId
                onTextEdited: view.form.tripId = text
                PelagrinTooltip { field: "trip_id" }
            }
        }
        OptionalSlot {
            shown: view.shown("vessel"); placeholderWidth: view.labelWidth
            TinyTextField {
                id: vesselInput
                fieldWidth: 120
                validator: RegularExpressionValidator { regularExpression: /[^,]+/ }
                text: view.form.vessel
                onTextEdited: view.form.vessel = text
                PelagrinTooltip { field: "vessel" }
            }
        }
    }
}
